#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/common/password_dialog.h"
#include "core/text/texts.h"
#include "tests/support/scripted_interaction.h"

using quendra::app::PasswordDialog;
using quendra::core::GetText;

class TestPasswordDialog : public QObject {
  Q_OBJECT
 private slots:
  void newPassword_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<QStringList>("errors");
    const QString notIdentical = QString::fromStdString(GetText(9024));
    const QString tooShort = QString::fromStdString(GetText(9026));
    QTest::newRow("good") << "secret1" << "secret1" << QStringList{};
    QTest::newRow("six characters") << "abcdef" << "abcdef" << QStringList{};
    QTest::newRow("different") << "secret1" << "secret2" << QStringList{notIdentical};
    QTest::newRow("five characters") << "abcde" << "abcde" << QStringList{tooShort};
    QTest::newRow("blank") << "       " << "       " << QStringList{tooShort};
    QTest::newRow("both faults") << "abc" << "abd" << QStringList{notIdentical, tooShort};
  }
  void newPassword() {
    QFETCH(QString, typed);
    QFETCH(QString, retyped);
    QFETCH(QStringList, errors);
    quendra::testing::ScriptedInteraction ui;
    PasswordDialog dialog(ui, QStringLiteral("/data/study.rec"), PasswordDialog::Mode::New);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("passwordEdit"), typed);
    QTest::keyClicks(dialog.findChild<QLineEdit*>("retypeEdit"), retyped);
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);

    QStringList shown;
    for (const auto& m : ui.messages) {
      QCOMPARE(m.kind, quendra::core::MsgKind::Error);
      shown << QString::fromStdString(m.text);
    }
    QCOMPARE(shown, errors);
    QCOMPARE(dialog.result() == QDialog::Accepted, errors.isEmpty());
    QCOMPARE(dialog.isVisible(), !errors.isEmpty());
    const quendra::core::SecretString password = dialog.takePassword();
    QCOMPARE(QString::fromStdString(password.str()), errors.isEmpty() ? typed : QString());
    if (errors.isEmpty())  // the entries do not keep the password
      QVERIFY(dialog.findChild<QLineEdit*>("passwordEdit")->text().isEmpty());
  }

  void existingFileShowsNameAndOneEntry() {
    quendra::testing::ScriptedInteraction ui;
    PasswordDialog dialog(ui, QStringLiteral("/data/study.rec"), PasswordDialog::Mode::Existing);
    dialog.show();
    QVERIFY(dialog.findChild<QLineEdit*>("retypeEdit") == nullptr);
    auto* name = dialog.findChild<QLabel*>("fileNameLabel");
    QCOMPARE(name->text(), QStringLiteral("study.rec"));
    QVERIFY(name->font().bold());
    QCOMPARE(dialog.windowTitle(), QString::fromStdString(GetText(9000)));
    auto* entry = dialog.findChild<QLineEdit*>("passwordEdit");
    QCOMPARE(entry->echoMode(), QLineEdit::Password);
    QTest::keyClicks(entry, QStringLiteral("abcdefghijklmnopqrst"));  // 20 typed, 15 kept
    QCOMPARE(entry->text().size(), PasswordDialog::kMaxLength);
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.takePassword().str(), std::string("abcdefghijklmno"));
    QVERIFY(ui.messages.empty());
  }

  void cancelAlwaysCloses() {
    quendra::testing::ScriptedInteraction ui;
    PasswordDialog dialog(ui, QStringLiteral("study.rec"), PasswordDialog::Mode::New);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("passwordEdit"), QStringLiteral("abc"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(ui.messages.empty());
    QVERIFY(dialog.takePassword().empty());
    QVERIFY(dialog.findChild<QLineEdit*>("passwordEdit")->text().isEmpty());
  }
};

QTEST_MAIN(TestPasswordDialog)
#include "tst_password_dialog.moc"
