#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace rvx {
namespace {

class WindowTest : public testing::Test {
 protected:
  /// Presses `button` of the next box.
  static void Answer(QMessageBox::StandardButton button) {
    QTimer::singleShot(
        0, [button] { qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(button)->click(); });
  }

  // Qt would otherwise make a folder of its own and leave it behind.
  test::TempFolder runtime_;
  bool has_runtime_ = qputenv("XDG_RUNTIME_DIR", runtime_.path().c_str());
  int argc_ = 3;
  const char* argv_[4] = {"test", "-platform", "offscreen", nullptr};
  QApplication application_{argc_, const_cast<char**>(argv_)};
  MainWindow window_{nullptr};
  test::RecordingDialogs pump_;
  MessageBoxes boxes_{window_, pump_};
};

TEST_F(WindowTest, TheViewStartsOverAfterAHundredLines) {
  for (int line = 1; line <= 100; ++line) window_.AddLine(QString::number(line));
  EXPECT_EQ(window_.msgs->toPlainText().split('\n').size(), 100);
  window_.AddLine("<b>next</b>");
  EXPECT_EQ(window_.msgs->toPlainText().toStdString(), "<b>next</b>");
}

TEST_F(WindowTest, QuestionsGiveTheUsersAnswerAndNoneOnceTheProgramIsEnding) {
  for (const bool agrees : {true, false}) {
    Answer(agrees ? QMessageBox::Yes : QMessageBox::No);
    EXPECT_EQ(boxes_.Confirm("Sure?"), agrees);
    Answer(agrees ? QMessageBox::Retry : QMessageBox::Abort);
    EXPECT_EQ(boxes_.AskRetry("Lost"), agrees);
  }
  QTimer::singleShot(0, [&] { boxes_.Dismiss(); });
  EXPECT_FALSE(boxes_.AskRetry("Lost"));

  pump_.Terminate();
  EXPECT_FALSE(boxes_.Confirm("Sure?"));
}

}  // namespace
}  // namespace rvx
