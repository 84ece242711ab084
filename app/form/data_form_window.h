#pragma once
// The data form: a window built from the field geometry of one data file, in
// which its records are keyed in. All entry rules live in entry::EntrySession;
// this window only places the controls, passes keys and edits on, and shows
// what the session asks for.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/form/data_form_menu.h"
#include "app/form/data_form_print.h"
#include "app/form/form_access.h"
#include "app/form/legal_pick_list.h"
#include "core/interaction.h"
#include "core/qes/qes_parser.h"
#include "core/rec/datafile.h"
#include "entry/command_executor.h"
#include "entry/entry_session.h"
#include "entry/form_view.h"

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;

namespace quendra::app {

struct Settings;

// Reports placing a form's fields: (step, total) as they are placed, (-1, 0)
// when done. The main window shows it in its progress bar.
using FormBuildProgress = std::function<void(int step, int total)>;
void SetFormBuildProgress(FormBuildProgress progress);

class DataFormWindow : public QWidget, public entry::FormView, public FormAccess {
  Q_OBJECT
 public:
  // Lays out the fields of the opened data file `df` in the data form font
  // and builds the form. `appSettings` gives the font, colours, field style
  // and pick list place, and takes the pick list place back; without it the
  // defaults are used. Null (after text 20104) when the layout fails.
  static std::unique_ptr<DataFormWindow> create(std::unique_ptr<core::TDatafileInfo> df,
                                                core::Interaction& ui,
                                                const core::QesSettings& settings,
                                                entry::FormMode mode = entry::FormMode::Entry,
                                                QWidget* parent = nullptr,
                                                Settings* appSettings = nullptr);
  ~DataFormWindow() override;

  // Starts entry: BEFORE FILE, a new record, the focus on the first field.
  void start(int firstId = 1);
  // Called once when the form has agreed to close (its related files close with it).
  void setClosedHook(std::function<void()> hook) { closedHook_ = std::move(hook); }
  // The data file of the related files that is entered now, for the details box.
  void setActiveRelatedFile(std::function<std::string()> name) { activeRelatedFile_ = std::move(name); }

  QWidget& formWidget() override { return *this; }
  entry::EntrySession& session() override { return *session_; }
  entry::CommandExecutor& commands() { return *commands_; }
  core::Interaction& interaction() override { return ui_; }
  entry::FormMode mode() const override { return mode_; }
  core::TDatafileInfo& datafile() override { return *df_; }
  // The entry control of a field list position (null for question lines).
  QLineEdit* entryField(int field) const;
  QString statusPanel(int panel) const { return panels_.at(static_cast<std::size_t>(panel)); }
  QString recordBoxText() const;
  // The colour an entry field shows now.
  QColor fieldColour(int field) const;
  QScrollArea* scrollArea() const { return scroll_; }
  // The open legal-value pick list, if any.
  LegalPickList* pickList() const { return pickList_; }

  // The menus to show in the main window's menu bar while this form is active.
  QList<QMenu*> menus() const { return menus_.shown(mode_); }
  // The menu entry carrying a text number (null if none).
  QAction* menuAction(int textNumber) const override { return menus_.actions.value(textNumber); }
  void showField(int field) override;

  // The main window tells the form when it becomes (in)active: an active form
  // shows its status panels, an inactive one clears them.
  void setActive(bool active);

  // Commands of the form's menus.
  void dataEntryNotes() override;
  void printForm() override;
  void closeForm() override;
  void exitProgram() override;
  // The box of field and record details behind Ctrl+Alt+F2 pressed three times.
  void showFieldDetails();
  // What printing puts on paper: questions and entry fields with their text.
  std::vector<PrintItem> printItems() const;

  // FormView
  void focusField(int field) override;
  void setFieldText(int field, const std::string& text) override;
  void setCommentLabel(int field, const std::string& text) override;
  void setStatusPanel(int panel, const std::string& text) override;
  void setRecordBox(const std::string& text) override;
  void setNavigation(const entry::NavigationState& state) override;
  void setDeleteMark(bool marked, const std::string& commandCaption) override;
  void setTypePanel(const std::string& text, int colour) override;
  void setReadOnly(bool readOnly) override;
  void setFieldEnabled(int field, bool enabled) override;
  void openPickList(int field) override;
  void beep() override;
  void setFieldHidden(int field, bool hidden) override;
  void setCommentColour(int field, std::uint32_t rgb) override;
  void setQuestionColours(std::optional<std::uint32_t> text, std::optional<std::uint32_t> back) override;
  void setFormBackground(std::uint32_t rgb) override;
  int showHelpBox(const std::string& text, int kind, const std::string& keys) override;
  bool showHelpMessage(const std::string& text, int kind) override;
  void systemSound(int kind) override;
  void setClipboardText(const std::string& text) override;
  entry::ExecuteOutcome executeProgram(const entry::ExecuteRequest& request) override;
  void showNotes() override;
  void quitProgram() override;

 signals:
  // One of the six status panels of the main window changed.
  void statusPanelChanged(int panel, const QString& text);
  // The entry focus was put on a field, whatever moved it (the window may be
  // inactive, so no focus event need follow).
  void fieldFocused(int field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  DataFormWindow(std::unique_ptr<core::TDatafileInfo> df, core::Interaction& ui,
                 entry::FormMode mode, QWidget* parent);
  void applySettings(Settings* appSettings, int lineHeight);
  void putFieldsOnForm();
  void styleField(int field, const QColor& background);
  void scrollToTopOfScreen(int field);
  void updateMenuState(const entry::NavigationState& state);
  void buildNavigationBar();
  bool handleKey(int field, class QKeyEvent* key);
  void scrollPage(int direction);

  std::unique_ptr<core::TDatafileInfo> df_;
  core::Interaction& ui_;
  entry::FormMode mode_;
  std::unique_ptr<entry::EntrySession> session_;
  std::unique_ptr<entry::CommandExecutor> commands_;
  std::vector<QLabel*> questions_;    // the question labels, for COLOR QUESTION
  QScrollArea* scroll_ = nullptr;
  QWidget* canvas_ = nullptr;
  std::vector<QLineEdit*> edits_;     // per field list position; null for questions
  std::vector<QLabel*> comments_;     // per field list position; null when none
  std::vector<bool> ownReadOnly_;
  std::vector<QColor> colours_;       // per field list position: background now
  QLineEdit* recordBox_ = nullptr;
  QToolButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
  QToolButton *newRecord_ = nullptr, *delete_ = nullptr;
  QLabel* deleteMarker_ = nullptr;
  QLabel* typePanel_ = nullptr;
  std::array<QString, 7> panels_;
  std::unique_ptr<Settings> ownSettings_;  // when no program settings were given
  Settings* settings_ = nullptr;
  int lineHeight_ = 1;
  QColor fieldBackground_, fieldTextColour_, highlightColour_;
  bool highlight_ = false;
  int highlighted_ = -1;
  DataFormMenus menus_;
  QPointer<LegalPickList> pickList_;
  int f2Presses_ = 0, detailPresses_ = 0;
  bool active_ = true;
  bool settingFocus_ = false;
  bool closing_ = false;
  std::function<void()> closedHook_;
  std::function<std::string()> activeRelatedFile_;
};

}  // namespace quendra::app
