#pragma once
// Applies the numbered texts to a window. Each control keeps the number of its
// text in the dynamic property "textNumber" (0 or absent: not translated).

class QDialog;
class QDialogButtonBox;
class QWidget;

namespace quendra::app {

inline constexpr const char* kTextNumberProperty = "textNumber";
// Marks a QGroupBox whose radio buttons form one radio group: the group takes
// the text of its number, its i-th radio button (from 0) the text of number + i + 1.
inline constexpr const char* kRadioGroupProperty = "radioGroup";

// Sets the captions of `window` and of every control in it that carries a
// text number:
// - the window itself: its title;
// - tool buttons: below 10001 the caption, from 10001 on the tool tip;
// - labels, group boxes, check boxes, radio buttons, push buttons: the caption;
// - menus and actions (menu items): the caption;
// - tab widgets: each page with its own number gets that text as tab caption
//   (the tab widget's number only switches this on);
// - radio groups (see kRadioGroupProperty) and combo boxes (item i = number + i).
// A number without text gives "**<number>**", which is applied like any text.
void TranslateForm(QWidget* window);

// An OK (default) and Cancel button box for `dialog`, numbered for translation
// (objects "okButton" and "cancelButton"), wired to accept() and reject().
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

}  // namespace quendra::app
