#pragma once
// A user interaction for tests: records every request and answers from queues.
// When a queue is empty, messages get their safe default (Cancel, else No,
// else OK) and password or text requests count as cancelled.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/interaction.h"

namespace quendra::testing {

class ScriptedInteraction : public core::Interaction {
 public:
  std::vector<core::MessageRequest> messages;
  std::vector<core::PasswordRequest> passwordRequests;
  std::vector<core::TextRequest> textRequests;
  std::deque<core::Button> answers;
  std::deque<bool> checkBoxAnswers;
  std::deque<std::optional<std::string>> passwords;
  std::deque<std::optional<std::string>> texts;
  std::vector<long long> progress;
  int progressBegins = 0, progressEnds = 0;
  bool cancel = false;
  // Cancel once this many progress steps were reported (-1: never).
  long long cancelAfterSteps = -1;

  core::Button showMessage(const core::MessageRequest& r) override {
    messages.push_back(r);
    messages.back().checkBox = nullptr;
    if (r.checkBox && !checkBoxAnswers.empty()) {
      *r.checkBox = checkBoxAnswers.front();
      checkBoxAnswers.pop_front();
    }
    if (!answers.empty()) {
      core::Button b = answers.front();
      answers.pop_front();
      return b;
    }
    if (r.buttons & core::mbCancel) return core::mbCancel;
    if (r.buttons & core::mbNo) return core::mbNo;
    return core::mbOK;
  }

  std::optional<core::SecretString> askPassword(const core::PasswordRequest& r) override {
    passwordRequests.push_back(r);
    if (passwords.empty() || !passwords.front()) {
      if (!passwords.empty()) passwords.pop_front();
      return std::nullopt;
    }
    core::SecretString s(*passwords.front());
    passwords.pop_front();
    return s;
  }

  std::optional<std::string> askText(const core::TextRequest& r) override {
    textRequests.push_back(r);
    if (texts.empty()) return std::nullopt;
    auto t = texts.front();
    texts.pop_front();
    return t;
  }

  void progressBegin(const std::string&, long long) override { ++progressBegins; }
  void progressStep(long long position, const std::string&) override {
    progress.push_back(position);
    if (cancelAfterSteps >= 0 && static_cast<long long>(progress.size()) >= cancelAfterSteps)
      cancel = true;
  }
  void progressEnd() override { ++progressEnds; }
  bool cancelRequested() override { return cancel; }

  // Texts of all messages shown, for assertions.
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
  }
};

}  // namespace quendra::testing
