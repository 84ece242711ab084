#pragma once
// The help window: the bundled HTML help pages in a browser view.

#include <QWidget>

class QTextBrowser;

namespace quendra::app {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // The one help window of `owner`, made on first use.
  static HelpWindow* instance(QWidget* owner);
  // Shows `file` (a full path); a missing file shows a short notice instead.
  void showPage(const QString& file);
  QTextBrowser* browser() const { return browser_; }

 private:
  explicit HelpWindow(QWidget* owner);
  QTextBrowser* browser_;
};

}  // namespace quendra::app
