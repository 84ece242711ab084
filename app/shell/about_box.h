#pragma once
// Help > About: the logo, the version, the credits, the translator of the
// language in use, and links to the credits and funding help topics.

#include <QDialog>
#include <functional>

class QLabel;
class QVariantAnimation;

namespace quendra::app {

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  // `openHelp` shows a help topic (10 credits, 110 funding); `openLink` opens
  // the translator's address or document from the program folder.
  AboutBox(const QString& programDir, std::function<void(int topic)> openHelp, QWidget* parent = nullptr);

  // Plays the logo animation from the start (on opening and on a double
  // click on the first programmer's name).
  void playLogo();
  int logoPlays() const { return plays_; }
  bool translatorShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString programDir_;
  std::function<void(int)> openHelp_;
  QWidget* logo_;
  QLabel* firstProgrammer_;
  QLabel* translatorTitle_;
  QVariantAnimation* animation_;
  int plays_ = 0;
};

}  // namespace quendra::app
