#pragma once
// Tools > Color table: the colour names and the number codes that the check
// commands COLOR and TYPE accept, each shown in its colours.

#include <QColor>
#include <QDialog>
#include <QString>

class QLabel;
class QTabWidget;

namespace quendra::app {

// Colours of number code `code` (0..127): background palette colour
// (code / 16) mod 8, text palette colour code mod 16.
QColor CodeBackground(int code);
QColor CodeText(int code);
// Name of palette colour `n` (0..15), as the check language writes it.
QString PaletteColourName(int n);

class ColorTableWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ColorTableWindow(QWidget* parent = nullptr);

  // Shows the sample text in the colours of `code`, as a click on it does.
  void selectCode(int code);
  int selectedCode() const { return selected_; }
  QTabWidget* pages() const { return tabs_; }

 private:
  QTabWidget* tabs_;
  QLabel* sample_;
  QLabel* codeLabel_;
  QLabel* coloursLabel_;
  int selected_ = -1;
};

}  // namespace quendra::app
