/*
 * Exercises line splitting, item-by-item reading, and reading and writing of whole files against
 * real files, links, pipes, sockets and child processes. The fixture gives each of its tests a
 * folder of its own, so counting the folder's entries after a write shows whether a temporary file
 * was left behind. Many tests run a table of cases through one loop and compare both the fault and
 * the exact message. In the signal tests a forked child writes without end, the parent waits until
 * the hidden temporary file appears, then sends the signal and collects the child's status.
 */
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

/// A Unix socket bound at path, for the cases of what is not a regular file;
/// sock is -1 when it could not be made (the test has then failed).
void bind_socket(const fs::path& path, int& sock) {
  sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // A failed ASSERT returns from this function only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = path.string();
  // Strictly less, because string::copy writes no terminating zero: the last byte has to stay the
  // zero that the empty initializer put there.
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  sock_path.copy(address.sun_path, sock_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

// A line end closes a line and does not open another, so "a\nb\n" gives two lines and an empty
// text gives none. "\r\n" counts as one end, but "\r\r" as two, with an empty line between them.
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
  // The line end after 5 was taken with the number, otherwise the first text item would be empty.
  // A text item ends at a comma or a line end, loses its outer blanks and keeps the inner ones;
  // the empty line before "last" is an item too.
  EXPECT_EQ(reader.next_text_item(), "an earthquake");
  EXPECT_EQ(reader.next_text_item(), "P at 40");
  EXPECT_EQ(reader.next_text_item(), "");
  EXPECT_EQ(reader.next_text_item(), "last");
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.next_number(v, item), platform::TextItemReader::Number::end_of_text);
}

std::string numbers_text() { return std::string("1\r\n2, 3\r4\n\n five, 6\n"); }

// The reader keeps its own copy: a text that lived only for the constructor
// is read in full. Lines count all three line ends, each once.
TEST(TextItemReader, KeepsItsOwnTextAndCountsLines) {
  platform::TextItemReader reader(numbers_text());
  double v = 0;
  std::string item;
  using N = platform::TextItemReader::Number;
  const struct {
    double value;
    int item_line;
  } expected[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}};
  for (const auto& e : expected) {
    ASSERT_EQ(reader.next_number(v, item), N::ok);
    EXPECT_EQ(v, e.value);
    EXPECT_EQ(reader.item_line(), e.item_line) << e.value;
  }
  EXPECT_EQ(reader.line_number(), 4); // past the line end after 4
  EXPECT_EQ(reader.next_number(v, item), N::not_a_number);
  EXPECT_EQ(item, "five");
  EXPECT_EQ(reader.item_line(), 5);
  EXPECT_EQ(reader.next_text_item(), "6");
  EXPECT_EQ(reader.item_line(), 5);
  EXPECT_TRUE(reader.at_end());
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
  // The refused "abc" was consumed, so this call goes on to the next item. 1e999 is written as a
  // number but exceeds the largest double, about 1.8e308, hence a result of its own.
  EXPECT_EQ(reader.next_number(v, item), N::not_finite);
  EXPECT_EQ(item, "1e999");
}

struct TempDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep test programs that run side by side apart. A folder
    // left by an earlier process with the same id is removed before use.
    dir = fs::temp_directory_path() /
          ("tz-files-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // A test may have taken the write permission from the folder, and then its entries could not
    // be deleted. Only this folder is opened up again; a test that locks a folder inside it must
    // unlock that one itself.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  // Reads without the code under test, so a fault in the reader cannot hide one in the writer. A
  // file that is missing or cannot be opened gives an empty string, the same as an empty file.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Counts the direct entries, hidden names and folders included, without looking into subfolders.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
  }
};

TEST_F(TempDir, AtomicWriteReplacesOnlyWhenComplete) {
  const fs::path target = dir / "out.txt";
  platform::FileDone r = platform::write_text_file(target.string(), "old\n");
  // The streamed text is evaluated only when the check fails, so error() is not called on a good
  // result.
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(slurp(target), "old\n");

  // A disk that fills up after 3 bytes: the old file stays whole, no stray file.
  r = platform::write_text_file(target.string(), "new contents\n", {.full_after = 3});
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("full"), std::string::npos) << r.error().message;
  // Only 3 of the 13 bytes could be written; had they gone straight into the target, it would now
  // hold "new".
  EXPECT_EQ(slurp(target), "old\n");
  EXPECT_EQ(entries(), 1u);

  // The flush to the disk before the rename fails: the old file stays.
  r = platform::write_text_file(target.string(), "new contents\n", {.fsync_fails = true});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "cannot write (Input/output error)");
  EXPECT_EQ(slurp(target), "old\n");
  EXPECT_EQ(entries(), 1u);

  r = platform::write_text_file(target.string(), "new\n");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(slurp(target), "new\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TempDir, AtomicWriteIntoReadOnlyDirectoryFails) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root ignores directory permissions";
  const fs::path target = dir / "out.txt";
  ASSERT_TRUE(platform::write_text_file(target.string(), "old\n").ok());
  // Read and enter permission stay, so slurp can still open the target. The target itself remains
  // writable: the write fails because no new file can be created in the folder, which shows that
  // the old file is not written in place.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const platform::FileDone r = platform::write_text_file(target.string(), "new\n");
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error().message.empty());
  EXPECT_EQ(slurp(target), "old\n");
}

// A file read at offsets that is shorter by the time it is read says where it ended.
TEST_F(TempDir, ReadingAtAnOffsetPastTheEndSaysWhereTheFileEnded) {
  const fs::path path = dir / "rec.sac";
  std::ofstream(path, std::ios::binary) << std::string(100, 'x');
  platform::ReadableFile file;
  ASSERT_TRUE(file.open(path.string()));
  EXPECT_EQ(file.size(), 100u);
  char bytes[60];
  ASSERT_TRUE(file.read_at(40, 60, bytes));
  // The file shrinks while it is open. The read before took bytes 40 to 99; the same request now
  // finds only 30 of its 60 bytes, and the message names the place where the file ends, 40 + 30 =
  // 70, not the number of bytes read.
  fs::resize_file(path, 70);
  const platform::FileDone cut = file.read_at(40, 60, bytes);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().message, "it ended at byte 70 while it was read");
  EXPECT_EQ(cut.error().fault, platform::FileFault::other);
  const platform::FileDone missing = platform::ReadableFile().open((dir / "none.sac").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().fault, platform::FileFault::missing);
}

TEST_F(TempDir, ReadWholeFileErrors) {
  platform::FileRead r = platform::read_text_file((dir / "missing").string());
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("does not exist"), std::string::npos);
  fs::create_directory(dir / "x.sig");
  r = platform::read_text_file((dir / "x.sig").string());
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("directory"), std::string::npos);
  EXPECT_FALSE(platform::regular_file_exists((dir / "x.sig").string()));
  // The length is given because a plain literal would stop at the zero byte; the reader must
  // return all three bytes.
  std::ofstream(dir / "a.txt", std::ios::binary) << std::string("a\0b", 3);
  r = platform::read_text_file((dir / "a.txt").string());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->text, std::string("a\0b", 3));
}

// --- Reading: what is refused, and why ----------------------------------------

TEST_F(TempDir, ReadRefusesWhatIsNotARegularFileBeforeOpeningIt) {
  // Links are followed before the kind is judged: this name is a symbolic link, yet the error
  // speaks of a device.
  fs::create_symlink("/dev/zero", dir / "zero.sig");
  ASSERT_EQ(::mkfifo((dir / "fifo.sig").c_str(), 0644), 0);
  int sock = -1;
  ASSERT_NO_FATAL_FAILURE(bind_socket(dir / "sock.sig", sock));
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"zero.sig", "it is a device, not a file"},     // endless: would fill the memory
      {"fifo.sig", "it is a named pipe, not a file"}, // no writer: open would wait for ever
      {"sock.sig", "it is a socket, not a file"},
  };
  for (const auto& c : cases) {
    const platform::FileRead r = platform::read_text_file((dir / c.name).string());
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().fault, platform::FileFault::not_regular) << c.name;
    EXPECT_EQ(r.error().message, c.error);
    EXPECT_FALSE(platform::regular_file_exists((dir / c.name).string()));
  }
  ::close(sock);
}

TEST_F(TempDir, ReadTakesAtMostTheLimitPlusOneByte) {
  // ftruncate sets the size without writing data, so on file systems that support holes the huge
  // files take hardly any disk space. The check inside is an EXPECT because ASSERT returns without
  // a value, which a lambda returning a string does not allow.
  auto sparse = [&](const char* name, off_t size) {
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return (dir / name).string();
  };
  std::ofstream(dir / "hundred.txt", std::ios::binary) << std::string(100, 'x');
  // The limit is inclusive: 100 bytes pass a limit of 100 and are refused at 99. For a file whose
  // size is known the error gives that size; in the last case it gives 10 + 1 = 11, the bytes
  // taken, not the length of the text.
  const struct {
    std::string path;
    std::size_t limit;
    std::uintmax_t too_large; // 0: read
  } cases[] = {
      {sparse("huge.sig", 3'000'000'000), 1 << 20, 3'000'000'000},
      {sparse("big.resp", 1'073'741'824), platform::largest_text_file, 1'073'741'824},
      {(dir / "hundred.txt").string(), 100, 0},
      {(dir / "hundred.txt").string(), 99, 100},
      // Its size says 0, its text goes on: only limit + 1 bytes are taken.
      {"/proc/self/status", 10, 11},
  };
  for (const auto& c : cases) {
    const platform::FileRead r = platform::read_text_file(c.path, c.limit);
    if (c.too_large == 0) {
      EXPECT_TRUE(r.ok()) << c.path << ": " << r.error().message;
      EXPECT_EQ(r->text.size(), 100u);
      continue;
    }
    EXPECT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().fault, platform::FileFault::too_large) << c.path;
    EXPECT_EQ(r.error().size, c.too_large) << c.path;
    EXPECT_EQ(r.error().message, "it is " + std::to_string(c.too_large) + " bytes long; at most " +
                                     std::to_string(c.limit) + " bytes are read");
  }
}

TEST_F(TempDir, ReadDropsAByteOrderMarkAtTheStartOnly) {
  // The literals are split because a hex escape takes in each hex digit that follows: "\xBF" with
  // "1.5" directly behind it would read the 1 as part of the escape. Two of the three bytes are no
  // mark and stay, and a file of nothing but the mark gives an empty text.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "1.5\n2\n",
       "1.5\n2\n"},
      {"\xEF\xBB\xBF", ""},
      {"1 \xEF\xBB\xBF"
       "2",
       "1 \xEF\xBB\xBF"
       "2"},
      {"\xEF\xBB"
       "1",
       "\xEF\xBB"
       "1"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "bom.txt", std::ios::binary | std::ios::trunc) << c.bytes;
    const platform::FileRead r = platform::read_text_file((dir / "bom.txt").string());
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->text, c.text);
  }
}

TEST_F(TempDir, ReadSaysWhyAPathCannotBeFollowed) {
  fs::create_symlink(dir / "b.sig", dir / "a.sig");
  fs::create_symlink(dir / "a.sig", dir / "b.sig");
  std::ofstream(dir / "data") << "a file where a folder is due\n";
  std::string deep = dir.string();
  // Each round adds 201 characters. None of these folders is created, as the length alone makes
  // the system refuse the path. The last case below stays under PATH_MAX but has a single name
  // longer than NAME_MAX, and both give the same fault.
  while (deep.size() <= PATH_MAX)
    deep += "/" + std::string(200, 'd');
  using F = platform::FileFault;
  const struct {
    std::string path;
    F fault;
    const char* error;
  } cases[] = {
      {(dir / "missing.sig").string(), F::missing, "the file does not exist"},
      {(dir / "a.sig").string(), F::too_many_links,
       "its path runs through too many symbolic links (a loop of links)"},
      {(dir / "data" / "quake.sig").string(), F::not_a_folder,
       "a part of its path is not a folder"},
      {deep + "/quake.sig", F::name_too_long, "its path is too long for the system"},
      {(dir / (std::string(NAME_MAX + 1, 'n') + ".sig")).string(), F::name_too_long,
       "its path is too long for the system"},
  };
  for (const auto& c : cases) {
    const platform::FileRead r = platform::read_text_file(c.path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error().fault, c.fault) << c.error;
    EXPECT_EQ(r.error().message, c.error);
  }
}

/// Runs check in a child process as the user nobody when the tests run as
/// root (who passes every permission check); true when it returned true.
bool as_ordinary_user(const std::function<bool()>& check) {
  if (::geteuid() != 0)
    return check();
  // A failed EXPECT in the child would not reach the parent's test result, so check returns a bool
  // that travels back as the exit status. The child leaves through _exit so that it does not carry
  // on with the remaining tests or the fixture's clean-up.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first: once the user is no longer root, setgid is refused. If either
    // call fails, check does not run and the result is false, so a test cannot pass with root's
    // rights by mistake.
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(TempDir, ReadSaysWhenPermissionIsDenied) {
  fs::permissions(dir, fs::perms::all); // the user nobody enters it
  fs::create_directory(dir / "data");
  std::ofstream(dir / "data" / "quake.sig") << "1\n";
  std::ofstream(dir / "secret.sig") << "1\n";
  fs::permissions(dir / "data", fs::perms::none);
  fs::permissions(dir / "secret.sig", fs::perms::none);
  // Both cases give the same fault; the message alone tells a locked folder on the way from a
  // locked file.
  const struct {
    fs::path path;
    const char* error;
  } cases[] = {
      {dir / "data" / "quake.sig", "a folder on its path may not be entered (permission denied)"},
      {dir / "secret.sig", "it may not be read (permission denied)"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(as_ordinary_user([&] {
      const platform::FileRead r = platform::read_text_file(c.path.string());
      return !r.ok() && r.error().fault == platform::FileFault::permission_denied &&
             r.error().message == c.error;
    })) << c.error;
  }
  // Without this an ordinary user's TearDown could not enter the folder to delete what is in it.
  fs::permissions(dir / "data", fs::perms::owner_all);
}

// --- Writing ----------------------------------------------------------------------

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Drops the file type bits and keeps the permissions with the set-id and sticky bits. st starts
  // zeroed, so a failed stat gives 0.
  return st.st_mode & 07777;
}

TEST_F(TempDir, WriteProtectedOutputIsKeptEvenForRoot) {
  const fs::path target = dir / "quake.OUT";
  // None of these modes has a write bit. The refusal has to come from the mode itself, because
  // root would pass an ordinary permission check. The mode goes back to 0600 after each write so
  // that slurp and the next round can open the file.
  for (mode_t mode : {0444, 0400, 0555, 0000}) {
    std::ofstream(target, std::ios::trunc) << "OLD\n";
    ::chmod(target.c_str(), mode);
    const platform::FileDone r = platform::write_text_file(target.string(), "NEW\n");
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
    EXPECT_FALSE(r.ok()) << octal;
    EXPECT_EQ(r.error().fault, platform::FileFault::write_protected) << octal;
    EXPECT_EQ(r.error().message, std::string("it is write-protected, mode ") + octal);
    ::chmod(target.c_str(), 0600);
    EXPECT_EQ(slurp(target), "OLD\n") << octal;
    EXPECT_EQ(entries(), 1u);
  }
}

TEST_F(TempDir, ReplacedOutputKeepsItsModeAndNewOnesFollowTheUmask) {
  const fs::path target = dir / "response.lst";
  // 0200 may be written but not read, and is still replaced with its mode kept. The mode is
  // compared before the chmod to 0600 that slurp needs.
  for (mode_t mode : {0600, 0640, 0664, 0755, 0200}) {
    std::ofstream(target, std::ios::trunc) << "OLD\n";
    ::chmod(target.c_str(), mode);
    const platform::FileDone r = platform::write_text_file(target.string(), "NEW\n");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(mode_of(target), mode);
    ::chmod(target.c_str(), 0600);
    EXPECT_EQ(slurp(target), "NEW\n");
  }
  for (mode_t mask : {022, 077, 002}) {
    const mode_t before = ::umask(mask);
    // The target must be gone, or it would keep its old mode. A new file gets 0666 less the mask:
    // 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    fs::remove(target);
    ASSERT_TRUE(platform::write_text_file(target.string(), "NEW\n").ok());
    EXPECT_EQ(mode_of(target), 0666 & ~mask);
    // umask sets the new mask and returns the one before, so this one call both restores the mask
    // and checks it.
    EXPECT_EQ(::umask(before), mask); // the writer left the process umask alone
  }
}

TEST_F(TempDir, TemporaryNamesFitWheneverTheTargetFits) {
  // The hidden name adds 8 bytes, a dot in front and ".abcdef" behind. With a NAME_MAX of 255,
  // names up to 247 bytes fit whole and longer ones are shortened, so the range covers both sides
  // of that border.
  for (std::size_t n = 240; n <= NAME_MAX; ++n) {
    const std::string name(n, 'n');
    const std::string temp = platform::temporary_name(name, "abcdef", NAME_MAX);
    EXPECT_LE(temp.size(), static_cast<std::size_t>(NAME_MAX)) << n;
    EXPECT_EQ(temp.substr(0, 2), ".n");
    EXPECT_EQ(temp.substr(temp.size() - 7), ".abcdef");
    const platform::FileDone r = platform::write_text_file((dir / name).string(), "x\n");
    ASSERT_TRUE(r.ok()) << n << ": " << r.error().message;
    EXPECT_EQ(slurp(dir / name), "x\n");
    fs::remove(dir / name);
    EXPECT_EQ(entries(), 0u);
  }
  // Shortened at a character boundary: no half of a two-byte character.
  const std::string accents = [] {
    std::string s;
    for (int i = 0; i < 127; ++i)
      s += "\xC3\xA9";
    return s;
  }();
  const std::string temp = platform::temporary_name(accents, "abcdef", NAME_MAX);
  EXPECT_LE(temp.size(), static_cast<std::size_t>(NAME_MAX));
  // The 127 two-byte characters make 254 bytes, but only 255 - 8 = 247 are free. A cut at 247
  // would split a character, so an even number of bytes must remain.
  EXPECT_EQ((temp.size() - 8) % 2, 0u) << temp.size();
  EXPECT_EQ(platform::temporary_name("quake.OUT", "abcdef", NAME_MAX), ".quake.OUT.abcdef");
}

TEST_F(TempDir, CreateFailureNamesTheFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const std::string too_long(NAME_MAX + 1, 'n');
  const platform::FileDone here = platform::write_text_file(too_long, "x\n");
  const platform::FileDone below = platform::write_text_file("nosuch/out.txt", "x\n");
  // The current folder belongs to the whole process, so it is put back before the checks and
  // before TearDown removes dir. The relative names were needed to show that the message gives the
  // full folder.
  fs::current_path(before);
  EXPECT_EQ(here.error().message,
            "cannot create a file in " + dir.string() + " (File name too long)");
  EXPECT_EQ(here.error().fault, platform::FileFault::name_too_long);
  EXPECT_EQ(below.error().message, "cannot create a file in " + (dir / "nosuch").string() +
                                       " (No such file or directory)");
  EXPECT_EQ(entries(), 0u);
}

TEST_F(TempDir, ReplacingAFolderSaysWhyAndLeavesNoTemporary) {
  fs::create_directories(dir / "out.txt" / "inside");
  const platform::FileDone r = platform::write_text_file((dir / "out.txt").string(), "x\n");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "cannot replace the file (Is a directory)");
  // The one entry is the folder itself; a regular file cannot be renamed over a folder.
  EXPECT_EQ(entries(), 1u);
}

// A device, a named pipe or a socket in the output's place (also behind a
// symbolic link) is refused: renaming over it would put a regular file where
// /dev/null or a pipe was. Nothing is created beside it.
TEST_F(TempDir, WritingOntoWhatIsNotARegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir / "quake.OUT").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir / "null.sig");
  fs::create_symlink(dir / "quake.OUT", dir / "pipe.lst");
  int sock = -1;
  ASSERT_NO_FATAL_FAILURE(bind_socket(dir / "sock.lst", sock));
  const struct {
    const char* name;
    const char* error;
    bool link; // the name itself stays a symbolic link
  } cases[] = {
      {"quake.OUT", "it is a named pipe, not a file", false},
      {"null.sig", "it is a device, not a file", true},
      {"pipe.lst", "it is a named pipe, not a file", true},
      {"sock.lst", "it is a socket, not a file", false},
  };
  for (const auto& c : cases) {
    const fs::path target = dir / c.name;
    // symlink_status looks at the name itself and does not follow it, so a link replaced by a
    // regular file would show up as a changed type.
    const fs::file_type before = fs::symlink_status(target).type();
    const platform::FileDone r = platform::write_text_file(target.string(), "NEW\n");
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().fault, platform::FileFault::not_regular) << c.name;
    EXPECT_EQ(r.error().message, c.error) << c.name;
    EXPECT_EQ(fs::symlink_status(target).type(), before) << c.name;
    EXPECT_EQ(c.link, before == fs::file_type::symlink) << c.name;
  }
  // Matters most when the tests run as root, who could really have replaced the device.
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  EXPECT_EQ(entries(), 4u); // no temporary left beside them
  ::close(sock);
}

/// Names in dir that start with prefix.
std::vector<std::string> names_starting(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

/// A child process that writes a large file to target again and again; with
/// ignore_hangup it ignores SIGHUP first. It exits with 3 should a write fail.
pid_t start_writer(const fs::path& target, bool ignore_hangup) {
  // The parent gets the child's id, or -1 when fork fails; the child never returns from here.
  const pid_t child = ::fork();
  if (child != 0)
    return child;
  const rlimit no_core{0, 0}; // the signals that dump core leave none
  ::setrlimit(RLIMIT_CORE, &no_core);
  if (ignore_hangup)
    ::signal(SIGHUP, SIG_IGN);
  // 32 MiB, so that each write lasts long enough to be seen and interrupted.
  const std::string text(32 << 20, '7');
  for (;;)
    if (!platform::write_text_file(target.string(), text).ok())
      ::_exit(3);
}

/// Waits until a hidden temporary file beside quake.OUT shows a write in progress.
bool write_seen(const fs::path& dir) {
  // Gives up after 20000 waits of 500 microseconds, at least 10 seconds. The prefix is the one
  // temporary_name puts together for quake.OUT: a dot, the name and another dot.
  for (int wait = 0; wait < 20000; ++wait) {
    if (!names_starting(dir, ".quake.OUT.").empty())
      return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// The process is ended by a signal while it writes: the hidden temporary
// file goes with it, and the signal still ends the process. Every signal
// whose default ends the process, those that dump core too.
TEST_F(TempDir, ASignalDuringAWriteLeavesNoTemporaryFile) {
  const fs::path target = dir / "quake.OUT";
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ,
                     SIGVTALRM, SIGPROF, SIGABRT, SIGRTMIN + 3, SIGRTMAX}) {
    const pid_t child = start_writer(target, false);
    // Has to stop the test: kill with -1 would signal each process this user may signal.
    ASSERT_GE(child, 0);
    // An EXPECT, since returning here would leave the child writing on with nobody to end it.
    EXPECT_TRUE(write_seen(dir)) << "no write was seen in progress";
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die of the signal itself, not exit after catching it, so that whoever waits
    // for it learns the cause.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(names_starting(dir, ".quake.OUT."), std::vector<std::string>{}) << signal;
  }
}

// A signal that the program ignores (SIGHUP under nohup) changes nothing:
// the writes go on and succeed.
TEST_F(TempDir, AnIgnoredSignalDuringAWriteChangesNothing) {
  const pid_t child = start_writer(dir / "quake.OUT", true);
  ASSERT_GE(child, 0);
  EXPECT_TRUE(write_seen(dir));
  // Twenty signals 5 milliseconds apart spread over about 100 milliseconds and so meet the writes
  // at different stages. The child would loop for ever, so SIGTERM, which it does not ignore, ends
  // it.
  for (int i = 0; i < 20; ++i) {
    ::kill(child, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << (WIFEXITED(status) ? "a write failed" : "ended otherwise");
}

// Does nothing when called; the test needs only its address, to recognise its own handler
// afterwards.
void count_signal(int) {}

TEST_F(TempDir, WriterPutsBackTheSignalActionsItFound) {
  struct sigaction mine {};
  mine.sa_handler = count_signal;
  sigemptyset(&mine.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, &mine, &before), 0);
  ASSERT_TRUE(platform::write_text_file((dir / "out.txt").string(), "x\n").ok());
  // The next call does two things: it restores the action found at the start and stores in now the
  // one that was in force after the write.
  struct sigaction now {};
  ::sigaction(SIGTERM, &before, &now);
  EXPECT_EQ(now.sa_handler, count_signal);
  struct sigaction interrupt {};
  ::sigaction(SIGINT, nullptr, &interrupt);
  EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
  // With a null set sigprocmask changes nothing and only reports the current mask.
  sigset_t blocked;
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_FALSE(sigismember(&blocked, SIGTERM)); // not held back after the write
}

} // namespace
