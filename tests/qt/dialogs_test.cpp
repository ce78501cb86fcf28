// The message box and the file dialogue, driven while the platform blocks in
// them.
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/qt/dialogs.h"
#include "window_test_support.h"

using tz_test::TestWindow;
using tz_test::when_modal;

namespace {

// Checks the helpers that split message texts and file masks and that place a dialogue, then the
// message box and file dialogue themselves. The modal tests share one order: a callback is
// registered with when_modal first, because message_box and select_file block until the dialogue
// ends. The callback answers the dialogue and copies what it saw into locals captured by
// reference, and the test compares them after the call returns. FileDialogTest supplies a scratch
// current directory, so that relative masks lead to known files.
TEST(DialogText, MessageTextSplitsIntoQuestionAndCaptions) {
  const struct {
    const char* text;
    const char* question;
    QStringList captions;
  } cases[] = {
      {"Store the output?|yes|no", "Store the output?", {"yes", "no"}},
      {"ok?|draw again|zero phase|minimum delay",
       "ok?",
       {"draw again", "zero phase", "minimum delay"}},
      {"done|ok", "done", {"ok"}},
      {"no buttons given", "no buttons given", {"OK"}},
  };
  for (const auto& c : cases) {
    const platform::qt::MessageBoxText parts = platform::qt::split_message_text(c.text);
    EXPECT_EQ(parts.question, QString(c.question)) << c.text;
    EXPECT_EQ(parts.captions, c.captions) << c.text;
  }
}

// The last separator divides the mask, and backslashes inside the directory come out as slashes:
// a\b\*.lst gives a/b and *.lst. Without a separator the directory is empty; with nothing after
// the separator the pattern becomes *.
TEST(DialogText, FileMaskSplitsIntoDirectoryAndPattern) {
  const struct {
    const char* mask;
    const char* directory;
    const char* pattern;
  } cases[] = {
      {"data\\*.sig", "data", "*.sig"}, {"RESPfiles\\*", "RESPfiles", "*"},
      {"a\\b\\*.lst", "a/b", "*.lst"},  {"*.sig", "", "*.sig"},
      {"data/*.sig", "data", "*.sig"},  {"data\\", "data", "*"},
  };
  for (const auto& c : cases) {
    const platform::qt::FileMask parts = platform::qt::split_file_mask(c.mask);
    EXPECT_EQ(parts.directory, QString(c.directory)) << c.mask;
    EXPECT_EQ(parts.pattern, QString(c.pattern)) << c.mask;
  }
}

/// The box's buttons ordered left to right on the screen.
QStringList captions_left_to_right(QMessageBox* box) {
  QList<QAbstractButton*> buttons = box->buttons();
  // The style decides how a box lays out its buttons, so the order of buttons() need not be that
  // on the screen; global x gives the visible order.
  std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
    return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
  });
  QStringList captions;
  for (QAbstractButton* b : buttons)
    captions << b->text();
  return captions;
}

// The result is the place of the caption in the message text, counted from 1. Escape and closing
// the box also give 1, the same as the first button.
TEST(MessageBox, ReturnsTheButtonPressed) {
  const struct {
    const char* what;
    int expected;
    std::function<void(QMessageBox*)> answer;
  } cases[] = {
      {"first", 1, [](QMessageBox* b) { b->buttons().at(0)->click(); }},
      {"second", 2,
       [](QMessageBox* b) {
         for (QAbstractButton* button : b->buttons())
           if (button->text() == "zero phase")
             button->click();
       }},
      {"third", 3,
       [](QMessageBox* b) {
         for (QAbstractButton* button : b->buttons())
           if (button->text() == "minimum delay")
             QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"Escape", 1, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }},
      {"closed", 1, [](QMessageBox* b) { b->close(); }},
  };
  TestWindow t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared afresh for each case, so that a callback that did not run leaves empty values and
    // the comparisons below fail.
    QStringList shown;
    QPoint at;
    when_modal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = captions_left_to_right(box);
      // Read before the answer, while the box is still on the screen.
      at = box->pos();
      c.answer(box);
    });
    const int button = t.platform->message_box("ok?|draw again|zero phase|minimum delay", 40, 30);
    EXPECT_EQ(button, c.expected);
    EXPECT_EQ(shown, QStringList({"draw again", "zero phase", "minimum delay"}));
    // The 40, 30 passed to message_box are window coordinates, while pos() of the box is global,
    // hence the mapping.
    EXPECT_EQ(at, t.window->mapToGlobal(QPoint(40, 30)));
  }
}

// The right side is tried first, then the left, then the window's lower right corner. In the third
// case the window ends at x 1800: 1800 + 600 exceeds 1920 and 100 - 600 is negative, so the
// dialogue goes to 1800 - 600 = 1200 and 1000 - 400 = 600. In the fourth, y 800 would end at 1200,
// so it moves up to 1080 - 400 = 680.
TEST(FileDialogPlace, BesideTheWindowSoThatItsTextStaysInSight) {
  const QRect screen(0, 0, 1920, 1080);
  const struct {
    const char* what;
    QRect window;
    QSize dialog;
    // The screen area the dialogue must keep to, in global coordinates: on the second screen,
    // which starts at 1920, the expected x is 1920 + 1000 = 2920.
    QRect area;
    QPoint at;
  } cases[] = {
      {"room on the right", {0, 0, 1000, 800}, {600, 400}, screen, {1000, 0}},
      {"room only on the left", {1000, 100, 900, 800}, {600, 400}, screen, {400, 100}},
      {"no room beside: over the lower right corner",
       {100, 0, 1700, 1000},
       {600, 400},
       screen,
       {1200, 600}},
      {"kept above the area's bottom", {0, 800, 1000, 800}, {600, 400}, screen, {1000, 680}},
      {"larger than the area: its top left corner",
       {0, 0, 800, 600},
       {900, 700},
       {0, 0, 800, 600},
       {0, 0}},
      {"a second screen to the right",
       {1920, 0, 1000, 800},
       {600, 400},
       {1920, 0, 1920, 1080},
       {2920, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::qt::dialog_beside(c.window, c.dialog, c.area), c.at) << c.what;
}

// Makes a temporary directory with data/quake.sig and data/notes.txt the current one, and goes
// back afterwards. The current directory belongs to the whole process, so without the way back
// later tests would start in a directory already removed.
class FileDialogTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    // Must be saved before setCurrent below replaces it.
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir(scratch.path()).mkpath("data"));
    for (const char* name : {"data/quake.sig", "data/notes.txt"}) {
      QFile file(scratch.filePath(name));
      // Opening for writing creates an empty file, which is closed when file leaves the scope; the
      // tests need the names, not the contents.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
  }
  // Runs before the members are destroyed, so the directory is left before scratch deletes it.
  void TearDown() override { QDir::setCurrent(previous); }

  QTemporaryDir scratch;
  QString previous;
};

TEST_F(FileDialogTest, OpensInTheMaskDirectoryAndReturnsTheAbsolutePath) {
  TestWindow t;
  QString opened_in;
  QStringList filters;
  when_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    opened_in = dialog->directory().canonicalPath();
    filters = dialog->nameFilters();
    dialog->selectFile("quake.sig");
    // accept() is protected in QFileDialog but public in QDialog, hence the cast; being virtual,
    // it still runs the file dialogue's own version.
    static_cast<QDialog*>(dialog)->accept(); // as the Open button does
  });
  const std::string path = t.platform->select_file("data\\*.sig");
  const QString data = QDir(scratch.path()).absoluteFilePath("data");
  // Both sides are canonical, so a temporary directory reached through a symbolic link compares
  // equal.
  EXPECT_EQ(opened_in, QDir(data).canonicalPath());
  EXPECT_EQ(filters, QStringList({"*.sig"}));
  EXPECT_EQ(QFileInfo(QString::fromStdString(path)).canonicalFilePath(),
            QDir(QDir(data).canonicalPath()).absoluteFilePath("quake.sig"));
  // Checked on the raw result, because canonicalFilePath above would also turn a relative path
  // into an absolute one.
  EXPECT_TRUE(QDir::isAbsolutePath(QString::fromStdString(path)));
}

TEST_F(FileDialogTest, CancelGivesAnEmptyPath) {
  TestWindow t;
  when_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(t.platform->select_file("data\\*.sig"), "");
}

TEST_F(FileDialogTest, AMissingDirectoryOpensTheCurrentOne) {
  TestWindow t;
  QString opened_in;
  when_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    opened_in = dialog->directory().canonicalPath();
    dialog->reject();
  });
  // The fixture creates no RESPfiles, so the dialogue falls back to the scratch directory; the
  // empty result comes from the reject.
  EXPECT_EQ(t.platform->select_file("RESPfiles\\*"), "");
  EXPECT_EQ(opened_in, QDir(scratch.path()).canonicalPath());
}

/// Runs action once a message box is the active modal widget.
void when_message_box(std::function<void(QMessageBox*)> action) {
  // Polls every 5 ms, because the box appears later, inside a nested event loop. The timer has no
  // parent and action is copied into the lambda, since both must outlive this call.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before action runs, so that events handled inside action cannot start it again;
      // deleteLater because the timer is still emitting its signal here.
      timer->stop();
      timer->deleteLater();
      action(box);
    }
  });
  timer->start();
}

// Three levels are nested: select_file runs the dialogue, its accept() runs the warning box, and
// the window is closed from inside that box. The close must unwind both loops, after which
// select_file throws ProgramEnd.
TEST_F(FileDialogTest, ClosingTheWindowEndsTheDialogueWhileItsOwnWarningIsUp) {
  TestWindow t;
  QString warning;
  bool warning_left_open = false;
  when_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Registered before accept() below, which blocks in the warning.
    when_message_box([&](QMessageBox* box) {
      warning = box->text();
      // Should the close leave the box up, it is closed here after a while,
      // so that the test ends.
      QPointer<QMessageBox> guarded(box);
      // If the box is destroyed by then, guarded is null and neither the box nor the flag is
      // touched.
      QTimer::singleShot(3000, [guarded, &warning_left_open] {
        if (guarded && guarded->isVisible()) {
          warning_left_open = true;
          guarded->reject();
        }
      });
      t.window->close();
    });
    // A name typed that does not exist: the dialogue warns in a box of its own.
    dialog->selectFile("nosuch.sig");
    static_cast<QDialog*>(dialog)->accept(); // the dialogue's own check, as Enter
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(t.platform->select_file("data\\*.sig"), platform::ProgramEnd);
  EXPECT_TRUE(warning.contains("nosuch.sig")) << warning.toStdString();
  EXPECT_FALSE(warning_left_open);
  // The limit lies below the 3000 ms of the fallback, so an end brought about by the fallback
  // fails here too.
  EXPECT_LT(clock.elapsed(), 2000);
}

} // namespace
