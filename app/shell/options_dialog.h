#pragma once
// The options dialog: six pages over a copy of the settings. Nothing reaches
// the settings until OK (see options_flow.h); "Restore defaults" closes the
// dialog with its own result. File types are associated at once from the
// last page, as that is an action on the desktop rather than a setting.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/common/settings.h"
#include "app/shell/file_types_install.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

// The dialogs the options dialog opens, replaceable by tests.
struct OptionsHooks {
  // A font (nullopt: cancelled); `effects` offers underline and strike-out.
  std::function<std::optional<QFont>(const QFont& current, bool effects)> askFont;
  std::function<std::optional<QColor>(const QColor& current)> askColor;
  // Associates (true) or removes the given file types.
  std::function<FileTypesResult(bool associate, const std::vector<FileType>& types)> fileTypes;
};

// A number box's value: the default when empty or not a whole number,
// nullopt when a whole number lies outside [min, max].
std::optional<int> NumberBoxValue(const QString& text, int defaultValue, int min, int max);

// "English" and every "<name>.lang.txt" in `programDir`, sorted.
QStringList AvailableLanguages(const QString& programDir);

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  enum Result { RestoreDefaultsResult = 2 };  // besides Accepted and Rejected

  OptionsDialog(const Settings& settings, core::Interaction& ui, const QString& programDir,
                QWidget* parent = nullptr);

  void setHooks(OptionsHooks hooks);
  // The edited copy; complete after the dialog was accepted.
  const Settings& edited() const { return copy_; }
  QTabWidget* pages() const { return tabs_; }

  // The page shown last in this run (0 at first).
  static int LastPage();

  // The numeric limits of the three number boxes.
  static constexpr int kMaxEdNumTab = 99;
  static constexpr int kMaxTabValue = 999;
  static constexpr int kMaxFirstId = 999999999;

 public slots:
  void accept() override;
  void done(int result) override;

 private:
  QWidget* buildEditorPage();
  QWidget* buildDataFormPage();
  QWidget* buildCreatePage();
  QWidget* buildDocumentationPage();
  QWidget* buildAdvancedPage();
  QWidget* buildFileTypesPage();
  QWidget* fontGroup(int title, FontSetting& font, int& background, bool effects, const QString& name);
  QLineEdit* numberBox(const QString& name, int value, int maxLength);
  QAbstractButton* colourButton(int text, int& colour, QLabel* sample, const QString& name);
  void showColour(QLabel* sample, int colour);
  void updateEnabled();
  void fileTypesClicked(bool associate);
  bool readNumber(QLineEdit* box, int page, int label, int defaultValue, int min, int max, int& out);

  core::Interaction& ui_;
  QString programDir_;
  Settings copy_;
  OptionsHooks hooks_;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* edNumTab_ = nullptr;
  QLineEdit* tabValue_ = nullptr;
  QLineEdit* firstId_ = nullptr;
  QCheckBox* highlight_ = nullptr;
  QAbstractButton* highlightColour_ = nullptr;
  QButtonGroup* fieldStyle_ = nullptr;
  QButtonGroup* lineHeight_ = nullptr;
  QButtonGroup* fieldNaming_ = nullptr;
  QButtonGroup* nameCase_ = nullptr;
  QCheckBox* updFName_ = nullptr;
  QCheckBox* showExprErr_ = nullptr;
  QCheckBox* warningSounds_ = nullptr;
  QListWidget* languages_ = nullptr;
  std::vector<QCheckBox*> fileTypeBoxes_;
};

}  // namespace quendra::app
