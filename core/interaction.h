#pragma once
// The one way library code talks to the user: messages, questions, passwords,
// text input, progress and the cancel flag. The Qt program, the command-line
// program and the tests each provide an implementation.

#include <optional>
#include <string>

#include "core/crypto/secret.h"

namespace quendra::core {

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

// Buttons as bit flags so a set of them fits in one value.
enum Button : unsigned {
  mbNone = 0,
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbHelp = 1u << 8,
};
using Buttons = unsigned;

struct MessageRequest {
  std::string text;  // Windows-1252; CR (13) is a line break
  MsgKind kind = MsgKind::Information;
  Buttons buttons = mbOK;
  Button focus = mbNone;  // button with the focus; mbNone: the platform's choice
  int helpContext = 0;
  // Optional check box under the text ("Do not show this warning again").
  std::string checkBoxText;
  bool* checkBox = nullptr;  // in: initial state, out: final state; null: no box
};

struct PasswordRequest {
  enum class Mode { Existing, New };
  Mode mode = Mode::Existing;
  std::string fileName;  // the data file the password is for
};

struct TextRequest {
  std::string caption;
  std::string prompt;
  std::string initial;
};

class Interaction {
 public:
  virtual ~Interaction() = default;

  // Shows a message and returns the button pressed. A closed box counts as
  // mbCancel when Cancel is offered, else mbNo when No is offered, else mbOK.
  virtual Button showMessage(const MessageRequest& request) = 0;

  // Asks for a password; nullopt when the user cancels. For Mode::New the
  // implementation asks twice and returns only when both entries agree.
  virtual std::optional<SecretString> askPassword(const PasswordRequest& request) = 0;

  // Asks for one line of text; nullopt when cancelled.
  virtual std::optional<std::string> askText(const TextRequest& request) = 0;

  // Progress of a long run. progressStep also gives waiting window events a
  // chance to run, so callers only call it on progress steps.
  virtual void progressBegin(const std::string& caption, long long maximum) = 0;
  virtual void progressStep(long long position, const std::string& text) = 0;
  virtual void progressEnd() = 0;

  // The process-wide cancel flag (set by the progress window's Cancel button).
  virtual bool cancelRequested() = 0;
};

// Message helpers with the usual kinds, buttons and focus.
Button ShowMessageDlg(Interaction& ui, const std::string& text, MsgKind kind, Buttons buttons,
                      int helpContext = 0);
void ErrorMsg(Interaction& ui, const std::string& text);
void InfoMsg(Interaction& ui, const std::string& text);
// OK or Cancel; Cancel has the focus.
Button WarningDlg(Interaction& ui, const std::string& text);
// Yes or No; No has the focus.
Button WarningYesNo(Interaction& ui, const std::string& text);
Button ConfirmDlg(Interaction& ui, const std::string& text, Buttons buttons);

// Formats a numbered text with printf-style arguments given as strings ("%s")
// or integers ("%d"). Unknown or surplus placeholders are left as they stand,
// so a translated text can never read past its arguments.
std::string Format(const std::string& pattern, std::initializer_list<std::string> args);

// Answers every question with its safe default and shows nothing: for work
// whose failure the caller reports in its own way.
class QuietInteraction : public Interaction {
 public:
  Button showMessage(const MessageRequest& r) override;
  std::optional<SecretString> askPassword(const PasswordRequest&) override { return std::nullopt; }
  std::optional<std::string> askText(const TextRequest&) override { return std::nullopt; }
  void progressBegin(const std::string&, long long) override {}
  void progressStep(long long, const std::string&) override {}
  void progressEnd() override {}
  bool cancelRequested() override { return false; }
};

}  // namespace quendra::core
