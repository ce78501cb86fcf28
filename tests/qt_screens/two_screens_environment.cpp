// One QApplication for the whole test program, on the offscreen platform with
// two screens side by side: "plain" at a device pixel ratio of 1 and "dense"
// at 2 (tests/data/qt/two_screens.json).
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class TwoScreens final : public testing::Environment {
public:
  void SetUp() override {
    app_ = std::make_unique<QApplication>(argc_, argv_);
    std::setlocale(LC_NUMERIC, "C");
  }
  void TearDown() override { app_.reset(); }

private:
  std::string platform_ = "offscreen:configfile=" TZ_TEST_DATA "/qt/two_screens.json";
  int argc_ = 3;
  char name_[18] = "qt_screens_tests";
  char option_[10] = "-platform";
  char* argv_[4] = {name_, option_, platform_.data(), nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new TwoScreens);

} // namespace
