#include "cli/terminal_interaction.h"

#include <csignal>
#include <iostream>
#include <string>

#include "cli/options.h"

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

}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }

core::Button TerminalInteraction::showMessage(const core::MessageRequest& r) {
  if (r.kind == core::MsgKind::Error) ++errors_;
  PrintMessage(std::string(KindPrefix(r.kind)) + r.text);
  core::Buttons b = r.buttons;
  bool question = (b & ~(core::mbOK | core::mbHelp)) != 0;
  if (!question) return core::mbOK;
  core::Button answer;
  if (Globals().yes) {
    answer = (b & core::mbYes) ? core::mbYes : (b & core::mbOK) ? core::mbOK : core::mbAll;
  } else {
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
  if (!Globals().passwordStdin) {
    PrintMessage("error: " + r.fileName +
                 " needs a password: give it on standard input with --password-stdin");
    ++errors_;
    return std::nullopt;
  }
  core::SecretString first;
  {
    std::string line;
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
