/*
 * Builds the modal about dialog and its animated logo. A QVariantAnimation runs from 0 to 1 and
 * passes each value to LogoView, which repaints itself; the constructor starts it and a double
 * click on one label plays it again. Some labels are given only a text number for the
 * TranslateForm() call at the end of the constructor, while others get their text directly. The
 * help links just hand a topic number to the caller's callback.
 */
#include "app/shell/about_box.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// The logo: the product name written in from the left while a bar fills
// under it. Drawn by the program itself, so there is no file that can go missing.
class LogoView : public QWidget {
 public:
  explicit LogoView(QWidget* parent) : QWidget(parent) {
    setObjectName("logoView");
    setFixedHeight(72);
  }
  // Expects 0 to 1. update() only schedules a repaint, so several quick steps may be drawn as one.
  void setProgress(double progress) {
    progress_ = progress;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(8, 4, -8, -4);
    p.fillRect(area, QColor(0x1f, 0x3a, 0x5f));
    QFont font = this->font();
    font.setPointSize(26);
    font.setBold(true);
    p.setFont(font);
    const QString name = QStringLiteral("Quendra");
    // Rounds up, so a letter appears as soon as its share begins: with seven letters, 0 shows
    // none, 0.5 gives 4.499 and shows 4, and 1 gives 7.999 and shows 7.
    const int shown = static_cast<int>(name.size() * progress_ + 0.999);
    p.setPen(QColor(0xf2, 0xf2, 0xe6));
    p.drawText(area.adjusted(16, 0, 0, -10), Qt::AlignVCenter | Qt::AlignLeft, name.left(shown));
    // The bar keeps 16 pixels free on both sides. In a view 344 wide the area is 328, the full bar
    // 296, and at half progress 148.
    p.fillRect(QRect(area.left() + 16, area.bottom() - 12, static_cast<int>((area.width() - 32) * progress_), 4),
               QColor(0xf0, 0xb4, 0x29));
  }

 private:
  // A view that never receives a progress value draws the finished logo.
  double progress_ = 1.0;
};

QLabel* Text(QWidget* parent, const QString& text, const QString& name = QString()) {
  auto* label = new QLabel(text, parent);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

QLabel* Link(QWidget* parent, const QString& text, const QString& name) {
  // The "#" target is a placeholder: the label opens nothing itself and only emits linkActivated,
  // which the caller connects. Escaping keeps characters such as < or & in a translated text from
  // being read as markup.
  auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return label;
}

// A language text counts as present when it is neither missing nor a gap
// marker of the language file.
bool HasText(int number) {
  const std::string text = core::GetText(number);
  return !text.empty() && text[0] != '*' && text[0] != '[';
}

}  // namespace

AboutBox::AboutBox(const QString& programDir, std::function<void(int)> openHelp, QWidget* parent)
    : QDialog(parent), programDir_(programDir), openHelp_(std::move(openHelp)) {
  setObjectName("AboutForm");
  setProperty(kTextNumberProperty, 3006);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* logo = new LogoView(this);
  logo_ = logo;
  layout->addWidget(logo);
  animation_ = new QVariantAnimation(this);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(1200);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [logo](const QVariant& v) { logo->setProgress(v.toDouble()); });

  auto* version = Text(this, Tr(3000) + QStringLiteral(" 3.02    (300404)"), QStringLiteral("versionLabel"));
  QFont bold = version->font();
  bold.setBold(true);
  version->setFont(bold);
  layout->addWidget(version);
  layout->addSpacing(6);
  auto* design = Text(this, QString());
  design->setProperty(kTextNumberProperty, 3001);
  layout->addWidget(design);
  layout->addWidget(Text(this, QStringLiteral("    The Quendra design group")));
  auto* programming = Text(this, QString());
  programming->setProperty(kTextNumberProperty, 3002);
  layout->addWidget(programming);
  firstProgrammer_ = Text(this, QStringLiteral("    The Quendra developers"), QStringLiteral("firstProgrammer"));
  // QLabel has no double-click signal, so the dialog watches the label's events in eventFilter().
  firstProgrammer_->installEventFilter(this);
  layout->addWidget(firstProgrammer_);

  // The translator of the language in use, when the language file names one.
  translatorTitle_ = Text(this, QString(), QStringLiteral("translatorTitle"));
  auto* translator = Text(this, QString(), QStringLiteral("translatorLine"));
  QLabel* translatorLink = nullptr;
  // Both conditions are needed: the built-in texts have no translator to name, and a language file
  // may leave text 100 out.
  const bool translated = !core::UsingBuiltinTexts() && HasText(100);
  if (translated) {
    layout->addSpacing(6);
    translatorTitle_->setText(ToQt(core::Format(core::GetText(3008), {core::GetText(100)})));
    translator->setText(QStringLiteral("    ") + Tr(110));
    layout->addWidget(translatorTitle_);
    layout->addWidget(translator);
    if (HasText(120)) {
      const QString target = Tr(120);
      translatorLink = Link(this, target, QStringLiteral("translatorLink"));
      // target is captured by value because the click comes long after the constructor has
      // returned.
      connect(translatorLink, &QLabel::linkActivated, this, [this, target] {
        // An address opens as one; anything else is a document in the program folder.
        const QUrl url = QUrl::fromUserInput(target, programDir_, QUrl::AssumeLocalFile);
        QDesktopServices::openUrl(url);
      });
      layout->addWidget(translatorLink);
    }
  } else {
    // Both labels are already children of the dialog but not in its layout. Left unhidden, they
    // would appear in its top left corner.
    translatorTitle_->hide();
    translator->hide();
  }

  layout->addSpacing(10);
  auto* credits = Link(this, Tr(3003), QStringLiteral("creditsLink"));
  auto* funding = Link(this, Tr(3004), QStringLiteral("fundingLink"));
  // The callback may be empty, and calling an empty std::function throws, so both links test it
  // first.
  connect(credits, &QLabel::linkActivated, this, [this] {
    if (openHelp_) openHelp_(10);
  });
  connect(funding, &QLabel::linkActivated, this, [this] {
    if (openHelp_) openHelp_(110);
  });
  layout->addWidget(credits);
  layout->addWidget(funding);
  layout->addSpacing(10);
  auto* close = new QPushButton(this);
  close->setObjectName("closeButton");
  close->setProperty(kTextNumberProperty, 3005);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(close, 0, Qt::AlignHCenter);
  setMinimumWidth(360);
  // Must follow the creation of all numbered widgets, as those made later would be missed and stay
  // blank.
  TranslateForm(this);
  playLogo();
}

// isHidden() reports only the explicit hide() from the constructor, so the answer is right even
// before the dialog is shown; isVisible() would be false then.
bool AboutBox::translatorShown() const { return !translatorTitle_->isHidden(); }

void AboutBox::playLogo() {
  ++plays_;
  // start() has no effect on a running animation, so it is stopped first to begin again from the
  // left.
  animation_->stop();
  animation_->start();
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == firstProgrammer_ && event->type() == QEvent::MouseButtonDblClick) {
    playLogo();
    // The double click is used up here; all other events take the normal route.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quendra::app
