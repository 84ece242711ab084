#pragma once
// The welcome window shown at start: the welcome text from the program folder
// and a box to stop showing it.

#include <QDialog>

class QCheckBox;
class QTextBrowser;

namespace quendra::app {

struct Settings;

// At start-up: shows the welcome window when the settings ask for it or
// `forced` ("/WELCOME"), and keeps its "don't show again" in the settings.
void ShowWelcomeAtStart(Settings& settings, bool forced, const QString& programDir, QWidget* parent);

class WelcomeWindow : public QDialog {
  Q_OBJECT
 public:
  explicit WelcomeWindow(const QString& programDir, QWidget* parent = nullptr);
  // True when "Don't show this window again" is ticked.
  bool dontShowAgain() const;
  // The welcome file to show: "ReadMe_<text 105>.html" for a loaded language
  // that has text 105 and the file, else "ReadMe.html"; "" when neither exists.
  static QString WelcomeFile(const QString& programDir);

 private:
  QTextBrowser* text_;
  QCheckBox* dontShow_;
};

}  // namespace quendra::app
