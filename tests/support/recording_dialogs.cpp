#include "support/recording_dialogs.h"

namespace rvx::test {

void RecordingDialogs::ShowMessage(const std::string& text) { shown.push_back(text); }

bool RecordingDialogs::Confirm(const std::string& question) {
  shown.push_back(question);
  return confirm;
}

bool RecordingDialogs::AskRetry(const std::string& text) {
  shown.push_back(text);
  return retry && retry();
}

}  // namespace rvx::test
