#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

TEST(SplitLines, AllThreeLineEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::split_lines("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(platform::split_lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(platform::split_lines("a\rb\r"), (V{"a", "b"}));
  EXPECT_EQ(platform::split_lines("a\n\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(platform::split_lines("a\r\rb"), (V{"a", "", "b"}));
  EXPECT_EQ(platform::split_lines(""), V{});
  EXPECT_EQ(platform::split_lines("no end"), V{"no end"});
}

TEST(TextItemReader, NumbersThenTextItems) {
  const std::string text = "1, 2.5\r\n-3e1\t4\r5\n an earthquake, P at 40 \n\nlast";
  platform::TextItemReader reader(text);
  double v = 0;
  std::string item;
  const double expected[] = {1, 2.5, -30, 4, 5};
  for (double e : expected) {
    ASSERT_EQ(reader.next_number(v, item), platform::TextItemReader::Number::ok);
    EXPECT_DOUBLE_EQ(v, e);
  }
  EXPECT_FALSE(reader.at_end());
  EXPECT_EQ(reader.next_text_item(), "an earthquake");
  EXPECT_EQ(reader.next_text_item(), "P at 40");
  EXPECT_EQ(reader.next_text_item(), "");
  EXPECT_EQ(reader.next_text_item(), "last");
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.next_number(v, item), platform::TextItemReader::Number::end_of_text);
}

TEST(TextItemReader, ReportsTheOffendingItem) {
  const std::string text = "1\n2\nabc\n1e999\n";
  platform::TextItemReader reader(text);
  double v = 0;
  std::string item;
  using N = platform::TextItemReader::Number;
  EXPECT_EQ(reader.next_number(v, item), N::ok);
  EXPECT_EQ(reader.next_number(v, item), N::ok);
  EXPECT_EQ(reader.next_number(v, item), N::not_a_number);
  EXPECT_EQ(item, "abc");
  EXPECT_EQ(reader.next_number(v, item), N::not_finite);
  EXPECT_EQ(item, "1e999");
}

struct TempDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tz-files-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
  }
};

TEST_F(TempDir, AtomicWriteReplacesOnlyWhenComplete) {
  const fs::path target = dir / "out.txt";
  platform::FileResult r = platform::write_text_file(target.string(), "old\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slurp(target), "old\n");

  // A disk that fills up after 3 bytes: the old file stays whole, no stray file.
  r = platform::write_text_file(target.string(), "new contents\n", 3);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("full"), std::string::npos) << r.error;
  EXPECT_EQ(slurp(target), "old\n");
  EXPECT_EQ(entries(), 1u);

  r = platform::write_text_file(target.string(), "new\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slurp(target), "new\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TempDir, AtomicWriteIntoReadOnlyDirectoryFails) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root ignores directory permissions";
  const fs::path target = dir / "out.txt";
  ASSERT_TRUE(platform::write_text_file(target.string(), "old\n").ok);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const platform::FileResult r = platform::write_text_file(target.string(), "new\n");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(slurp(target), "old\n");
}

TEST_F(TempDir, ReadWholeFileErrors) {
  platform::FileResult r = platform::read_text_file((dir / "missing").string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("does not exist"), std::string::npos);
  fs::create_directory(dir / "x.sig");
  r = platform::read_text_file((dir / "x.sig").string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("directory"), std::string::npos);
  EXPECT_FALSE(platform::regular_file_exists((dir / "x.sig").string()));
  std::ofstream(dir / "a.txt", std::ios::binary) << std::string("a\0b", 3);
  r = platform::read_text_file((dir / "a.txt").string());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, std::string("a\0b", 3));
}

} // namespace
