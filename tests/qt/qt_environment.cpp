// One QApplication for the whole test program, on the platform chosen by
// QT_QPA_PLATFORM (offscreen under ctest).
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtEnvironment final : public testing::Environment {
public:
  void SetUp() override {
    app_ = std::make_unique<QApplication>(argc_, argv_);
    std::setlocale(LC_NUMERIC, "C");
  }
  void TearDown() override { app_.reset(); }

private:
  int argc_ = 1;
  char name_[9] = "qt_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
