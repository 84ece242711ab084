/*
 * Answers the questions of the core library without a dialog: messages go to stderr, choices
 * follow from the buttons offered and the --yes switch, and passwords are read without echo or as
 * lines of standard input. Ctrl+C runs through one flag set by the signal handler; it ends a
 * password prompt, and cancelRequested hands it to long work that polls. Nothing here clears the
 * flag, so after one Ctrl+C the run stays cancelled.
 */
#include "cli/terminal_interaction.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>

#include "cli/options.h"
#include "core/text/texts.h"

namespace quendra::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

const char* ButtonName(core::Button b) {
  switch (b) {
    case core::mbYes: return "Yes";
    case core::mbNo: return "No";
    case core::mbOK: return "OK";
    case core::mbCancel: return "Cancel";
    case core::mbAbort: return "Abort";
    case core::mbRetry: return "Retry";
    case core::mbIgnore: return "Ignore";
    case core::mbAll: return "All";
    default: return "none";
  }
}

const char* KindPrefix(core::MsgKind kind) {
  switch (kind) {
    case core::MsgKind::Error: return "error: ";
    case core::MsgKind::Warning: return "warning: ";
    default: return "";
  }
}

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

// Turns the terminal's echo off while it lives, and back on on every path.
class EchoOff {
 public:
  EchoOff() {
    on_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    // Without saved settings there is nothing to restore: on_ stays false and the destructor
    // leaves the terminal alone.
    if (!on_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (on_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool on_ = false;
};

// One line typed at the terminal without echo; nullopt on end of input (Ctrl+D)
// or Ctrl+C. The bytes pass through a fixed buffer that is wiped afterwards.
std::optional<core::SecretString> ReadHiddenLine(const std::string& prompt) {
  // Without SA_RESTART, Ctrl+C ends the read instead of waiting for Enter.
  struct sigaction stop {}, previous {};
  // The braces above zero sa_flags, so SA_RESTART is off.
  stop.sa_handler = OnInterrupt;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGINT, &stop, &previous);
  std::optional<core::SecretString> line;
  std::array<char, 1024> buffer{};
  std::size_t used = 0;
  bool tooLong = false;
  {
    // Lives only in this block, so echo is back on before the messages below are written.
    EchoOff quiet;
    // Shown once echo is off, so nothing typed after it can appear.
    std::cerr << prompt << std::flush;
    for (;;) {
      char c = 0;
      // Reads from the descriptor and not through std::cin, so the typed bytes do not pass through
      // the stream's buffer.
      const ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n == 1 && c != '\n') {
        // Past 1024 bytes the rest is read and dropped up to Enter; otherwise the tail would be
        // taken as the next line typed. A shortened password is not returned.
        if (used < buffer.size()) buffer[used++] = c;
        else tooLong = true;
        continue;
      }
      if (n == 1) {
        if (used > 0 && buffer[used - 1] == '\r') --used;
        if (!tooLong) line = core::SecretString(std::string(buffer.data(), used));
        break;
      }
      // A read broken by another signal is tried again. After Ctrl+C the flag is set and the loop
      // ends with line still unset, as it does at end of input.
      if (n < 0 && errno == EINTR && g_interrupted == 0) continue;
      break;
    }
  }
  core::SecureWipe(buffer.data(), buffer.size());
  ::sigaction(SIGINT, &previous, nullptr);
  // The Enter that was typed did not show, so the cursor is still behind the prompt.
  std::cerr << "\n";
  if (tooLong) PrintMessage("error: a password has at most " + std::to_string(buffer.size()) + " characters");
  return line;
}

// A password typed at the terminal; a new one twice, until both agree.
std::optional<core::SecretString> AskAtTerminal(const core::PasswordRequest& r) {
  if (r.mode == core::PasswordRequest::Mode::Existing)
    return ReadHiddenLine("Password for " + r.fileName + ": ");
  constexpr int kTries = 3;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    auto first = ReadHiddenLine("New password for " + r.fileName + ": ");
    if (!first) return std::nullopt;
    auto again = ReadHiddenLine("Type the new password again: ");
    if (!again) return std::nullopt;
    // Only a mismatch uses up a try; Ctrl+C or end of input at either prompt gives up at once.
    if (*first == *again) return first;
    PrintMessage(core::GetText(9024));
  }
  return std::nullopt;
}

}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }

bool PasswordCanBeGiven() { return Globals().passwordStdin || StdinIsTerminal(); }

core::Button TerminalInteraction::showMessage(const core::MessageRequest& r) {
  if (r.kind == core::MsgKind::Error) ++errors_;
  PrintMessage(std::string(KindPrefix(r.kind)) + r.text);
  core::Buttons b = r.buttons;
  // Any button beyond OK and Help makes it a question. A plain notice returns OK without the line
  // about the answer taken.
  bool question = (b & ~(core::mbOK | core::mbHelp)) != 0;
  if (!question) return core::mbOK;
  core::Button answer;
  if (Globals().yes) {
    answer = (b & core::mbYes) ? core::mbYes : (b & core::mbOK) ? core::mbOK : core::mbAll;
  } else {
    // Takes the first of Cancel, No and Abort that is offered: Yes, No and Cancel give Cancel,
    // while Yes and No give No. With --yes both sets give Yes.
    answer = (b & core::mbCancel) ? core::mbCancel
             : (b & core::mbNo)   ? core::mbNo
             : (b & core::mbAbort) ? core::mbAbort
                                  : core::mbOK;
  }
  std::cerr << "  -> answered " << ButtonName(answer)
            << (Globals().yes ? " (--yes)" : " (safe default; --yes answers Yes)") << "\n";
  return answer;
}

std::optional<core::SecretString> TerminalInteraction::askPassword(const core::PasswordRequest& r) {
  // A terminal comes first, even when --password-stdin was given.
  if (StdinIsTerminal()) {
    auto typed = AskAtTerminal(r);
    if (!typed) PrintMessage("No password given.");
    return typed;
  }
  if (!Globals().passwordStdin) {
    PrintMessage("error: " + r.fileName +
                 " needs a password: type it at a terminal, or give it on standard input with --password-stdin");
    ++errors_;
    return std::nullopt;
  }
  core::SecretString first;
  {
    std::string line;
    // Each request takes one line, so a new password is not repeated here as it is at the
    // terminal. End of input means no password, but an empty line is an empty password.
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    first = core::SecretString(std::move(line));
  }
  return first;
}

std::optional<std::string> TerminalInteraction::askText(const core::TextRequest& r) {
  PrintMessage(r.prompt + " (no answer on the command line: taken as cancelled)");
  return std::nullopt;
}

void TerminalInteraction::progressBegin(const std::string&, long long) {}
void TerminalInteraction::progressStep(long long, const std::string&) {}
void TerminalInteraction::progressEnd() {}
bool TerminalInteraction::cancelRequested() { return g_interrupted != 0; }

}  // namespace quendra::cli
