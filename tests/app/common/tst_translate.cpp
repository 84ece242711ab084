#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "core/text/texts.h"
#include "core/text/texts_builtin.h"

using quendra::app::kRadioGroupProperty;
using quendra::app::kTextNumberProperty;
using quendra::app::Tr;

namespace {

template <typename T>
T* Numbered(QWidget* parent, int number) {
  auto* w = new T(parent);
  w->setProperty(kTextNumberProperty, number);
  w->setObjectName(QString::number(number));
  return w;
}

}  // namespace

class TestTranslate : public QObject {
  Q_OBJECT
 private slots:
  void captionsByKind() {
    QWidget form;
    form.setProperty(kTextNumberProperty, 4700);
    auto* caption = Numbered<QToolButton>(&form, 1010);
    auto* hinted = Numbered<QToolButton>(&form, 11020);
    hinted->setText(QStringLiteral("icon"));
    auto* label = Numbered<QLabel>(&form, 4710);
    auto* check = Numbered<QCheckBox>(&form, 5010);
    auto* button = Numbered<QPushButton>(&form, 3114);
    auto* group = Numbered<QGroupBox>(&form, 4712);
    auto* missing = Numbered<QLabel>(&form, 12345);
    auto* untagged = new QLabel(QStringLiteral("keep"), &form);
    auto* menu = Numbered<QMenu>(&form, 1100);
    QAction* item = menu->addAction(QStringLiteral("x"));
    item->setProperty(kTextNumberProperty, 1102);

    quendra::app::TranslateForm(&form);

    QCOMPARE(form.windowTitle(), Tr(4700));
    QCOMPARE(caption->text(), Tr(1010));
    QCOMPARE(hinted->text(), QStringLiteral("icon"));
    QCOMPARE(hinted->toolTip(), Tr(11020));
    QCOMPARE(label->text(), Tr(4710));
    QCOMPARE(check->text(), Tr(5010));
    QCOMPARE(button->text(), Tr(3114));
    QCOMPARE(group->title(), Tr(4712));
    QCOMPARE(missing->text(), QStringLiteral("**12345**"));
    QCOMPARE(untagged->text(), QStringLiteral("keep"));
    QCOMPARE(menu->title(), Tr(1100));
    QCOMPARE(item->text(), Tr(1102));
  }

  void radioGroupComboAndTabs() {
    QWidget form;
    auto* radio = Numbered<QGroupBox>(&form, 4360);
    radio->setProperty(kRadioGroupProperty, true);
    QList<QRadioButton*> items;
    for (int i = 0; i < 3; ++i) items << new QRadioButton(radio);
    auto* combo = Numbered<QComboBox>(&form, 2102);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    auto* tabs = Numbered<QTabWidget>(&form, 1);
    tabs->addTab(Numbered<QWidget>(nullptr, 1300), QStringLiteral("p1"));
    tabs->addTab(new QWidget, QStringLiteral("p2"));

    quendra::app::TranslateForm(&form);

    QCOMPARE(radio->title(), Tr(4360));
    for (int i = 0; i < 3; ++i) QCOMPARE(items[i]->text(), Tr(4361 + i));
    QCOMPARE(combo->itemText(0), Tr(2102));
    QCOMPARE(combo->itemText(1), Tr(2103));  // number + index, even where that number is unused
    QCOMPARE(tabs->tabText(0), Tr(1300));
    QCOMPARE(tabs->tabText(1), QStringLiteral("p2"));
  }

  // A number missing from a language file shows as "**number**" in its
  // place, and a text with other placeholders than the English one shows
  // wrong values (or none).
  void shippedLanguageFilesHoldEveryText() {
    const QDir examples(QStringLiteral(QUENDRA_SOURCE_DIR "/examples"));
    const QStringList files = examples.entryList({QStringLiteral("*.lang.txt")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    const QRegularExpression placeholder(QStringLiteral("%[-+ 0-9.]*[a-zA-Z%]"));
    auto placeholders = [&](const std::string& text) {
      QStringList found;
      for (const auto& m : placeholder.globalMatch(QString::fromLatin1(text.c_str())))
        found << m.captured();
      return found;
    };
    for (const QString& name : files) {
      QVERIFY(quendra::core::LoadLanguageFile(examples.filePath(name).toStdString()));
      QStringList missing, differing;
      for (std::size_t i = 0; i < quendra::core::kBuiltinTextCount; ++i) {
        const quendra::core::BuiltinText& builtin = quendra::core::kBuiltinTexts[i];
        const std::string text = quendra::core::GetText(builtin.number);
        if (text == "**" + std::to_string(builtin.number) + "**")
          missing << QString::number(builtin.number);
        else if (placeholders(text) != placeholders(builtin.text))
          differing << QString::number(builtin.number);
      }
      quendra::core::UseBuiltinTexts();
      QVERIFY2(missing.isEmpty(), qPrintable(name + ": missing " + missing.join(' ')));
      QVERIFY2(differing.isEmpty(), qPrintable(name + ": other placeholders in " + differing.join(' ')));
    }
  }
};

QTEST_MAIN(TestTranslate)
#include "tst_translate.moc"
