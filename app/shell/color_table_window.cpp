/*
 * Shows the available colours on two tab pages: named colours with swatches, and a grid of number
 * codes. Both views paint themselves from the tables in checks. A click in the grid is turned into
 * a code and passed to selectCode(), which updates the sample and the two labels below.
 * CodeBackground() and CodeText() split a code into its two colours for the grid and the sample
 * alike, so the two always agree.
 */
#include "app/shell/color_table_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "checks/colors.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// fromRgb() ignores the alpha byte, so a value with nothing in its top byte still gives an opaque
// colour.
QColor Rgb(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// The 16-colour number palette in colour-name terms, in palette order.
constexpr const char* kPaletteNames[checks::kPaletteCount] = {
    "BLACK", "NAVY", "GREEN", "TEAL", "MAROON", "PURPLE", "OLIVE",   "SILVER",
    "GRAY",  "BLUE", "LIME",  "AQUA", "RED",    "FUCHSIA", "YELLOW", "WHITE"};

// Rows are 24 pixels apart and swatches 20 high, which leaves a gap of 4.
constexpr int kSwatchWidth = 120, kSwatchHeight = 20, kPitch = 24, kNameWidth = 90, kRowsPerColumn = 9;
constexpr int kCodesPerRow = 16, kCodeRows = 8;

// The 18 colour names in two columns of nine, each beside its swatch.
class ColourNamesView : public QWidget {
 public:
  explicit ColourNamesView(QWidget* parent) : QWidget(parent) {
    setObjectName("colorNamesView");
    // Comes to 480 by 226 pixels: two columns of 235 plus margins, and nine rows of 24 plus
    // margins. It has to follow the positions used in paintEvent().
    setMinimumSize(2 * (kNameWidth + 5 + kSwatchWidth + 20) + 10, kRowsPerColumn * kPitch + 10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int n = 0; n < checks::kColourNameCount; ++n) {
      // Fills the first column downwards before the second. Entry 10 lands in column 1, row 1,
      // with its swatch at x = 340 and y = 29.
      const int column = n / kRowsPerColumn, row = n % kRowsPerColumn;
      const int swatchX = 10 + kNameWidth + 5 + column * (kNameWidth + 5 + kSwatchWidth + 20);
      const int y = 5 + row * kPitch;
      p.fillRect(swatchX, y, kSwatchWidth, kSwatchHeight, Rgb(checks::ColourRgb(n)));
      p.setPen(palette().color(QPalette::WindowText));
      // A one-pixel outline reaches one pixel beyond the given size, so 1 is taken off to keep it
      // on the swatch.
      p.drawRect(swatchX, y, kSwatchWidth - 1, kSwatchHeight - 1);
      p.drawText(QRect(swatchX - 5 - kNameWidth, y, kNameWidth, kSwatchHeight), Qt::AlignRight | Qt::AlignVCenter,
                 ToQt(checks::ColourName(n)));
    }
  }
};

// The codes 0..127 in 8 rows of 16, each painted in its own colours.
class NumberCodesView : public QWidget {
 public:
  NumberCodesView(QWidget* parent, std::function<void(int)> clicked)
      : QWidget(parent), clicked_(std::move(clicked)) {
    setObjectName("numberCodesView");
    font_ = QFont(QStringLiteral("Courier New"), 10);
    font_.setStyleHint(QFont::Monospace);
    font_.setBold(true);
    const QFontMetrics m(font_);
    // Measured on four digits because each code is drawn with "%4d"; the fixed-width font makes
    // the padded numbers line up.
    cell_ = QSize(m.horizontalAdvance(QStringLiteral("0000")) + 4, m.height() + 4);
    setFixedSize(cell_.width() * kCodesPerRow, cell_.height() * kCodeRows);
  }
  // Code 35 sits in column 3, row 2. mousePressEvent() does the reverse sum, so the two must
  // change together.
  QRect cellOf(int code) const {
    return QRect((code % kCodesPerRow) * cell_.width(), (code / kCodesPerRow) * cell_.height(), cell_.width(),
                 cell_.height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font_);
    for (int code = 0; code < kCodesPerRow * kCodeRows; ++code) {
      const QRect r = cellOf(code);
      p.fillRect(r, CodeBackground(code));
      p.setPen(CodeText(code));
      p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QString::asprintf("%4d", code));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const int code = (at.y() / cell_.height()) * kCodesPerRow + at.x() / cell_.width();
    // Integer division rounds towards zero, so a point slightly left of or above the grid would
    // still give a valid cell; the rect() test keeps it out.
    if (rect().contains(at) && code >= 0 && code < kCodesPerRow * kCodeRows) clicked_(code);
  }

 private:
  std::function<void(int)> clicked_;
  QFont font_;
  QSize cell_;
};

// The label stays empty until TranslateForm() handles its number.
QLabel* NumberedLabel(QWidget* parent, int number) {
  auto* label = new QLabel(parent);
  label->setProperty(kTextNumberProperty, number);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The background comes from the upper part of the code and the text colour from the rest: 35 gives
// background 2 (GREEN) and text 3 (TEAL). Only the first eight palette entries can be backgrounds,
// which is why the codes end at 127.
QColor CodeBackground(int code) { return Rgb(checks::PaletteRgb((code / 16) % 8)); }
QColor CodeText(int code) { return Rgb(checks::PaletteRgb(code % 16)); }
QString PaletteColourName(int n) {
  return n >= 0 && n < checks::kPaletteCount ? QString::fromLatin1(kPaletteNames[n]) : QString();
}

ColorTableWindow::ColorTableWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("ColorTableForm");
  setProperty(kTextNumberProperty, 8000);
  setModal(true);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("colorPages");
  tabs_->setProperty(kTextNumberProperty, 8000);

  auto* names = new QWidget(tabs_);
  names->setProperty(kTextNumberProperty, 8002);
  auto* namesLayout = new QVBoxLayout(names);
  namesLayout->addWidget(NumberedLabel(names, 8004));
  namesLayout->addWidget(new ColourNamesView(names));
  namesLayout->addStretch();
  // The tab title is left empty; the page carries its text number for TranslateForm().
  tabs_->addTab(names, QString());

  auto* codes = new QWidget(tabs_);
  codes->setProperty(kTextNumberProperty, 8006);
  auto* codesLayout = new QVBoxLayout(codes);
  codesLayout->addWidget(NumberedLabel(codes, 8008));
  codesLayout->addWidget(NumberedLabel(codes, 8010));
  // The labels that selectCode() writes to are created only below. That is fine because no click
  // can arrive before the constructor has finished.
  codesLayout->addWidget(new NumberCodesView(codes, [this](int code) { selectCode(code); }), 0, Qt::AlignHCenter);
  codeLabel_ = new QLabel(codes);
  codeLabel_->setObjectName("codeLabel");
  coloursLabel_ = new QLabel(codes);
  coloursLabel_->setObjectName("colorsLabel");
  sample_ = new QLabel(codes);
  sample_->setObjectName("sampleText");
  sample_->setWordWrap(true);
  sample_->setMinimumHeight(44);
  sample_->setMargin(6);
  codesLayout->addWidget(codeLabel_);
  codesLayout->addWidget(coloursLabel_);
  codesLayout->addWidget(sample_);
  codesLayout->addStretch();
  tabs_->addTab(codes, QString());

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName("closeButton");
  close->setProperty(kTextNumberProperty, 3005);
  // The standard Close button has the reject role, so it arrives as rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  TranslateForm(this);
}

void ColorTableWindow::selectCode(int code) {
  // A code outside 0 to 127 leaves the earlier selection and sample as they were.
  if (code < 0 || code >= kCodesPerRow * kCodeRows) return;
  selected_ = code;
  sample_->setText(Tr(8012));
  // A label normally lets its parent's background show through; without this the Window colour set
  // below would not be seen.
  sample_->setAutoFillBackground(true);
  QPalette p = sample_->palette();
  p.setColor(QPalette::Window, CodeBackground(code));
  p.setColor(QPalette::WindowText, CodeText(code));
  sample_->setPalette(p);
  codeLabel_->setText(Tr(8014) + QLatin1Char(' ') + QString::number(code));
  // The background name goes in first, then the text colour, so code 35 passes GREEN and TEAL. The
  // names are converted with FromQt() because core::Format() works on the libraries' Windows-1252
  // text.
  coloursLabel_->setText(ToQt(core::Format(core::GetText(8016), {FromQt(PaletteColourName((code / 16) % 8)),
                                                                  FromQt(PaletteColourName(code % 16))})));
}

}  // namespace quendra::app
