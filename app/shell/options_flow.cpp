/*
 * Runs the options dialog and carries its result into the live settings, the settings file and the
 * open editors. Cancelling changes nothing. OK and Restore defaults both update the settings
 * first, then save, then apply them to the editors. A failed save is reported, but the new
 * settings still hold for this run.
 */
#include "app/shell/options_flow.h"

#include <QApplication>

#include "app/common/qt_text.h"
#include "app/common/settings_qt.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/editor_window.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// A negative stored colour means none was chosen; the invalid QColor passes that on.
QColor ColourOrPalette(int stored) { return stored < 0 ? QColor() : PaintColor(stored); }

void SaveSettings(OptionsContext& c) {
  if (c.settingsPath.isEmpty()) return;
  if (!c.settings->Save(PathFromQt(c.settingsPath)))
    core::ErrorMsg(*c.ui, core::Format(core::GetText(20201), {FromQt(c.settingsPath)}));
}

}  // namespace

void ApplyEditorSettings(const Settings& s) {
  EditorSettings& e = Editors().settings;
  e.numTab = s.edNumTab;
  e.autoFieldNames = s.fieldNaming;
  e.font = FontOf(s.edFont);
  e.textColor = ColourOrPalette(s.edFont.color);
  e.background = ColourOrPalette(s.edColor);
  e.docuFont = FontOf(s.docuFont);
  e.docuTextColor = ColourOrPalette(s.docuFont.color);
  e.docuBackground = ColourOrPalette(s.docuColor);
  // Editors sit inside other windows, so all widgets are searched rather than just the top-level
  // ones.
  for (QWidget* w : QApplication::allWidgets()) {
    auto* editor = qobject_cast<EditorWindow*>(w);
    if (editor == nullptr || editor->textEdit() == nullptr) continue;
    const bool docu = editor->kind() == EditorKind::Documentation;
    QWidget* edit = editor->textEdit();
    edit->setFont(docu ? e.docuFont : e.font);
    QPalette palette = edit->palette();
    const QColor text = docu ? e.docuTextColor : e.textColor;
    const QColor base = docu ? e.docuBackground : e.background;
    // An invalid colour takes the application's own, which also clears a colour set earlier.
    palette.setColor(QPalette::Text, text.isValid() ? text : QApplication::palette().color(QPalette::Text));
    palette.setColor(QPalette::Base, base.isValid() ? base : QApplication::palette().color(QPalette::Base));
    edit->setPalette(palette);
  }
}

bool OptionsCommand(OptionsContext& c) {
  OptionsDialog dialog(*c.settings, *c.ui, c.programDir, c.parent);
  const int result = c.run ? c.run(dialog) : dialog.exec();
  if (result == OptionsDialog::RestoreDefaultsResult) {
    c.settings->RestoreOptionDefaults();
    SaveSettings(c);
    ApplyEditorSettings(*c.settings);
    return true;
  }
  if (result != QDialog::Accepted) return false;

  Settings next = dialog.edited();
  const bool languageChanged = next.language != c.settings->language;
  if (languageChanged) {
    core::LanguageSettings language{next.language, next.langCounter, false};
    core::LoadLanguage(*c.ui, PathFromQt(c.programDir), language);
    // LoadLanguage can change these values, so they are read back before next is stored and saved.
    next.language = language.language;
    next.langCounter = language.langCounter;
    next.noLangError = language.noLangError;
  }
  *c.settings = next;
  SaveSettings(c);
  ApplyEditorSettings(*c.settings);
  // Retranslating comes last, once the new language is loaded and stored.
  if (languageChanged && c.retranslate) c.retranslate();
  return true;
}

}  // namespace quendra::app
