/*
 * Turns the message helpers into MessageRequest objects for ui.showMessage and hands back the
 * button it returns. The plain helpers go through ShowMessageDlg, while the two warnings fill in
 * the request themselves because they also set the focus. Format fills texts with arguments, and
 * QuietInteraction answers messages without showing them.
 */
#include "core/interaction.h"

#include <cctype>

namespace quendra::core {

Button ShowMessageDlg(Interaction& ui, const std::string& text, MsgKind kind, Buttons buttons,
                      int helpContext) {
  MessageRequest r;
  r.text = text;
  r.kind = kind;
  r.buttons = buttons;
  r.helpContext = helpContext;
  return ui.showMessage(r);
}

void ErrorMsg(Interaction& ui, const std::string& text) {
  ShowMessageDlg(ui, text, MsgKind::Error, mbOK);
}

void InfoMsg(Interaction& ui, const std::string& text) {
  ShowMessageDlg(ui, text, MsgKind::Information, mbOK);
}

Button WarningDlg(Interaction& ui, const std::string& text) {
  MessageRequest r;
  r.text = text;
  r.kind = MsgKind::Warning;
  r.buttons = mbOK | mbCancel;
  // Focus on Cancel means that a hasty Enter does not confirm the warned action.
  r.focus = mbCancel;
  return ui.showMessage(r);
}

Button WarningYesNo(Interaction& ui, const std::string& text) {
  MessageRequest r;
  r.text = text;
  r.kind = MsgKind::Warning;
  r.buttons = mbYes | mbNo;
  r.focus = mbNo;
  return ui.showMessage(r);
}

Button ConfirmDlg(Interaction& ui, const std::string& text, Buttons buttons) {
  return ShowMessageDlg(ui, text, MsgKind::Confirmation, buttons);
}

std::string Format(const std::string& pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  // Arguments are used strictly in order; once they run out, further placeholders are copied
  // unchanged.
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // A percent sign at the very end has nothing after it to examine and is copied.
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // %s, %d and their width/flag forms (%5d, %-10s) take the next argument.
    std::size_t j = i + 1;
    while (j < pattern.size() && (pattern[j] == '-' || std::isdigit(static_cast<unsigned char>(pattern[j]))))
      ++j;
    if (j < pattern.size() && (pattern[j] == 's' || pattern[j] == 'd' || pattern[j] == 'u') &&
        next != args.end()) {
      std::string flags = pattern.substr(i + 1, j - i - 1);
      // With 42, %5d gives three blanks and 42, and %-5d gives 42 and three blanks. A leading zero
      // does not pad with zeros, and a longer value is not cut.
      bool left = !flags.empty() && flags[0] == '-';
      std::size_t width = 0;
      for (char d : flags)
        if (std::isdigit(static_cast<unsigned char>(d))) width = width * 10 + static_cast<std::size_t>(d - '0');
      std::string value = *next++;
      if (value.size() < width) {
        if (left)
          value.append(width - value.size(), ' ');
        else
          value.insert(0, width - value.size(), ' ');
      }
      out += value;
      i = j;
      continue;
    }
    // Only the percent sign is copied here; the loop then copies the characters after it, so %.2f
    // comes out as it stands.
    out += c;
  }
  return out;
}

Button QuietInteraction::showMessage(const MessageRequest& r) {
  // The refusing button is preferred, so WarningDlg yields mbCancel and WarningYesNo yields mbNo,
  // and the caller does not go ahead unasked.
  if (r.buttons & mbCancel) return mbCancel;
  if (r.buttons & mbNo) return mbNo;
  return mbOK;
}

}  // namespace quendra::core
