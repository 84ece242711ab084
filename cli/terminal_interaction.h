#pragma once
// The user interaction of quendra-cli: messages go to stderr; questions take
// their safe default (or Yes/OK with --yes) and say which answer was taken;
// passwords are typed at the terminal without echo (a new one twice), or come
// from standard input with --password-stdin; never from an argument.

#include "core/interaction.h"

namespace quendra::cli {

class TerminalInteraction : public core::Interaction {
 public:
  core::Button showMessage(const core::MessageRequest& request) override;
  std::optional<core::SecretString> askPassword(const core::PasswordRequest& request) override;
  std::optional<std::string> askText(const core::TextRequest& request) override;
  void progressBegin(const std::string& caption, long long maximum) override;
  void progressStep(long long position, const std::string& text) override;
  void progressEnd() override;
  bool cancelRequested() override;

  // Number of error messages shown; commands use it for their exit status.
  int errors() const { return errors_; }

 private:
  int errors_ = 0;
};

// Stops long runs on Ctrl+C: the cancel flag is set instead of killing the process.
void InstallInterruptHandler();

// True when a password can be asked: standard input is a terminal, or
// --password-stdin was given.
bool PasswordCanBeGiven();

}  // namespace quendra::cli
