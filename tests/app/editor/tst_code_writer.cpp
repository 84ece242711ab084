// The code writer's, the pick list's and the aligner's text, without a screen.
#include <QtTest>

#include "app/editor/code_writer.h"
#include "core/text/texts.h"

using quendra::app::CodeWriter;
using quendra::app::CodeWriterStep;
using Kind = quendra::app::CodeWriterStep::Kind;

// Checks the text logic of the entry field helpers without opening a window. Type() feeds keys one
// at a time to a CodeWriter and assembles the text an editor would end up with; the pick list
// functions and AlignEntryFields are called directly with numbers or lines. Tables hold most of
// the cases, one row for each. The declaration on this line lets those tables have std::string
// columns, which QtTest stores by meta type.
Q_DECLARE_METATYPE(std::string)

namespace {

// Types `keys` into a code writer, answering every length question with the
// next entry of `answers`, and returns what ends up in the text.
std::string Type(const std::string& keys, std::vector<std::string> answers = {}) {
  // The writer remembers between keys whether a bracket is open, so each call starts with a fresh
  // one.
  CodeWriter writer;
  std::string out;
  std::size_t next = 0;
  for (char ch : keys) {
    // A step decides what the key becomes: itself, a replacement text, or a question for a length.
    // Text is only appended to out, so a later step cannot take back what earlier keys put there.
    CodeWriterStep step = writer.Key(ch);
    switch (step.kind) {
      case Kind::PassThrough:
        out += ch;
        break;
      case Kind::Insert:
        out += step.text;
        break;
      case Kind::AskLength:
        // When the answers have run out, an empty string stands for a cancelled question. An
        // answer is used up only when a length is asked for.
        out += CodeWriter::Complete(step.code, next < answers.size() ? answers[next++] : "");
        break;
    }
  }
  return out;
}

}  // namespace

class TestCodeWriter : public QObject {
  Q_OBJECT
 private slots:
  void typing_data() {
    QTest::addColumn<std::string>("keys");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("hash length") << std::string("Age #") << QStringList{"3"}
                                 << std::string("Age ###");
    // The two numbers count the digits before and after the mark: 5,2 gives five, a point and two,
    // eight characters in all. The answer may use a comma, but the code is written with a point.
    QTest::newRow("hash with decimals comma")
        << std::string("#") << QStringList{"5,2"} << std::string("#####.##");
    // Blanks around the answer are ignored.
    QTest::newRow("hash with decimals point")
        << std::string("#") << QStringList{" 3.1 "} << std::string("###.#");
    QTest::newRow("underscore") << std::string("_") << QStringList{"4"} << std::string("____");
    // In this row and the next four an unusable or missing length leaves nothing in the text, not
    // even the key that was typed.
    QTest::newRow("not a number") << std::string("#") << QStringList{"abc"} << std::string("");
    QTest::newRow("zero") << std::string("#") << QStringList{"0"} << std::string("");
    QTest::newRow("negative") << std::string("#") << QStringList{"-3"} << std::string("");
    QTest::newRow("huge") << std::string("_") << QStringList{"99999999"} << std::string("");
    QTest::newRow("cancelled") << std::string("#") << QStringList{} << std::string("");
    // The length covers the letter and the blanks after it, not the brackets: 4 gives A and three
    // blanks.
    QTest::newRow("upper text") << std::string("<a") << QStringList{"4"} << std::string("<A   >");
    QTest::newRow("soundex") << std::string("<S") << QStringList{"1"} << std::string("<S>");
    QTest::newRow("encrypt") << std::string("<E") << QStringList{"3"} << std::string("<E  >");
    // The word IDNUM already takes five characters, so 5 adds nothing, 8 adds three blanks, and 2
    // cannot make it shorter.
    QTest::newRow("idnum default")
        << std::string("<I") << QStringList{"5"} << std::string("<IDNUM>");
    QTest::newRow("idnum longer") << std::string("<I") << QStringList{"8"}
                                  << std::string("<IDNUM   >");
    QTest::newRow("idnum shorter")
        << std::string("<I") << QStringList{"2"} << std::string("<IDNUM>");
    QTest::newRow("dmy") << std::string("<D") << QStringList{} << std::string("<dd/mm/yyyy>");
    QTest::newRow("mdy") << std::string("<m") << QStringList{} << std::string("<mm/dd/yyyy>");
    QTest::newRow("yes/no") << std::string("<Y") << QStringList{} << std::string("<Y>");
    // A letter that starts no code closes the bracket for the writer, so the Y after it is
    // ordinary text.
    QTest::newRow("other letter ends bracket")
        << std::string("<xY") << QStringList{} << std::string("<xY");
    QTest::newRow("second bracket ends it")
        << std::string("<<Y") << QStringList{} << std::string("<<Y");
    QTest::newRow("blank keeps it open")
        << std::string("< Y") << QStringList{} << std::string("< Y>");
    // The first Y completes the code with its closing bracket; the second is outside it and stays
    // as typed.
    QTest::newRow("code ends bracket")
        << std::string("<YY") << QStringList{} << std::string("<Y>Y");
    QTest::newRow("plain text untouched")
        << std::string("Sex of patient") << QStringList{} << std::string("Sex of patient");
  }
  void typing() {
    QFETCH(std::string, keys);
    QFETCH(QStringList, answers);
    QFETCH(std::string, expected);
    std::vector<std::string> a;
    for (const QString& s : answers) a.push_back(s.toStdString());
    QCOMPARE(Type(keys, a), expected);
  }

  void idNumberProposesFive() {
    // Typed in lower case here, upper case in the table. The bracket must be closed as soon as the
    // question is asked, before any answer arrives.
    CodeWriter writer;
    writer.Key('<');
    const CodeWriterStep step = writer.Key('i');
    QCOMPARE(int(step.kind), int(Kind::AskLength));
    QCOMPARE(step.proposed, std::string("5"));
    QVERIFY(!writer.bracketOpen());
  }

  void pickList_data() {
    QTest::addColumn<int>("which");  // 0 numeric, 1 text, 2 upper, 3 encrypt, 4 idnum, 5 soundex
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<std::string>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("error");
    QTest::newRow("integer") << 0 << 3 << 0 << std::string("###") << 3 << 0;
    // The point counts in the length: 4 + 1 + 2 = 7.
    QTest::newRow("float") << 0 << 4 << 2 << std::string("####.##") << 7 << 0;
    // Together with the next row this fixes the limit: 10 + 1 + 3 = 14 is accepted, while 10 + 1 +
    // 4 = 15 gives no code and an error number.
    QTest::newRow("14 in all") << 0 << 10 << 3 << std::string("##########.###") << 14 << 0;
    QTest::newRow("15 in all") << 0 << 10 << 4 << std::string() << 0 << 22906;
    QTest::newRow("14 before") << 0 << 14 << 0 << std::string(14, '#') << 14 << 0;
    QTest::newRow("no digits before") << 0 << 0 << 2 << std::string() << 0 << 22902;
    QTest::newRow("text") << 1 << 5 << 0 << std::string("_____") << 5 << 0;
    QTest::newRow("upper") << 2 << 3 << 0 << std::string("<A  >") << 3 << 0;
    // The length includes the brackets for this kind, 6 + 2 = 8, whereas the upper case row above
    // counts only the 3 characters inside.
    QTest::newRow("encrypt") << 3 << 6 << 0 << std::string("<E     >") << 8 << 0;
    // A size out of range for these kinds gives an empty code and length 0 without an error
    // number, unlike the numeric rows.
    QTest::newRow("text zero") << 1 << 0 << 0 << std::string() << 0 << 0;
    // An id number may be 5 to 14 long; the four rows test both ends and the first value beyond
    // each.
    QTest::newRow("idnum 5") << 4 << 5 << 0 << std::string("<IDNUM>") << 5 << 0;
    QTest::newRow("idnum 14") << 4 << 14 << 0 << std::string("<IDNUM         >") << 14 << 0;
    QTest::newRow("idnum 4") << 4 << 4 << 0 << std::string() << 0 << 0;
    QTest::newRow("idnum 15") << 4 << 15 << 0 << std::string() << 0 << 0;
    QTest::newRow("soundex") << 5 << 2 << 0 << std::string("<S >") << 2 << 0;
    QTest::newRow("soundex 81") << 5 << 81 << 0 << std::string() << 0 << 0;
  }
  void pickList() {
    using namespace quendra::app;
    QFETCH(int, which);
    QFETCH(int, a);
    QFETCH(int, b);
    PickResult r;
    switch (which) {
      case 0:
        r = PickNumeric(a, b);
        break;
      case 1:
        r = PickText(PickTextKind::Text, a);
        break;
      case 2:
        r = PickText(PickTextKind::UpperText, a);
        break;
      case 3:
        r = PickText(PickTextKind::Encrypt, a);
        break;
      case 4:
        r = PickIdNumber(a);
        break;
      default:
        r = PickSoundex(a);
        break;
    }
    QTEST(r.code, "code");
    QTEST(r.length, "length");
    QTEST(r.errorText, "error");
  }

  void pickDatesAndBoolean() {
    using namespace quendra::app;
    QCOMPARE(PickDate(PickDateKind::DMY).code, std::string("<dd/mm/yyyy>"));
    QCOMPARE(PickDate(PickDateKind::MDY).code, std::string("<mm/dd/yyyy>"));
    QCOMPARE(PickDate(PickDateKind::YMD).code, std::string("<yyyy/mm/dd>"));
    QCOMPARE(PickDate(PickDateKind::TodayDMY).code, std::string("<Today-dmy>"));
    QCOMPARE(PickDate(PickDateKind::TodayMDY).code, std::string("<Today-mdy>"));
    QCOMPARE(PickDate(PickDateKind::TodayYMD).code, std::string("<Today-ymd>"));
    QCOMPARE(PickBoolean().code, std::string("<Y>"));
  }

  void alignAutomaticNames() {
    // The caret line's code stands in column 21: every question is
    // right-aligned in 19 characters, one blank, then the code.
    const std::vector<std::string> lines = {
        "Title of the study", "",
        "{Sex} ___",          "Name of the interviewer and more text here ____",
        "Weight ##.#",        "#### no question",
    };
    std::vector<std::string> in = lines;
    // The question has 17 characters and three blanks follow, so the code begins at column 21.
    in[1] = "Height of patient" + std::string(3, ' ') + "###";  // code in column 21
    const auto out = quendra::app::AlignEntryFields(in, 1, true);
    QVERIFY(out.has_value());
    QCOMPARE((*out)[0], lines[0]);  // no code: kept
    QCOMPARE((*out)[1], std::string("  Height of patient ###"));
    // The width is counted without the braces: Sex has 3 characters, so 16 blanks go before it.
    // The braces then push the code two columns right, to column 23.
    QCOMPARE((*out)[2],
             std::string("  ") + std::string(14, ' ') + "{Sex} ___");  // braces add blanks
    // Longer than its room: nothing is cut, the code moves right.
    QCOMPARE((*out)[3], std::string("Name of the interviewer and more text here ____"));
    QCOMPARE((*out)[4], std::string(13, ' ') + "Weight ##.#");
    // A line that begins with its code has an empty question, so it gets 19 blanks and the
    // separating one.
    QCOMPARE((*out)[5], std::string(19, ' ') + " #### no question");
    // find() counts from 0, so 20 is column 21.
    QCOMPARE((*out)[1].find('#'), std::size_t(20));
  }

  void alignFirstWordNames() {
    const std::vector<std::string> in = {
        "age   Age of patient      ##",
        "sex Sex ___",
        "weightkg Weight ##.#",
        "A note without a field",
    };
    // Code of line 1 in column 27; L = 8 ("weightkg"): word left in 8, a
    // blank, the rest right-aligned in 27 - 8 - 3 = 16, a blank, the code.
    const auto out = quendra::app::AlignEntryFields(in, 0, false);
    QVERIFY(out.has_value());
    // The text after the first word has 14 characters, so two blanks fill its 16.
    QCOMPARE((*out)[0], std::string("age     ") + " " + "  Age of patient" + " ##");
    QCOMPARE((*out)[1], std::string("sex     ") + " " + std::string(13, ' ') + "Sex" + " ___");
    QCOMPARE((*out)[2], std::string("weightkg") + " " + std::string(10, ' ') + "Weight" + " ##.#");
    QCOMPARE((*out)[3], in[3]);
    // The three lines with a code line up at index 26: 8 + 1 + 16 + 1 characters come before it.
    for (int i = 0; i < 3; ++i) QCOMPARE((*out)[i].find_first_of("#_"), std::size_t(26));
  }

  void alignNeedsCodeOnCaretLine() {
    const std::vector<std::string> in = {"Heading", "Age ##"};
    QVERIFY(!quendra::app::AlignEntryFields(in, 0, true).has_value());
    // A caret line past the end of the list gives no result, just as a line without a code does.
    QVERIFY(!quendra::app::AlignEntryFields(in, 5, true).has_value());
    QVERIFY(quendra::app::AlignEntryFields(in, 1, true).has_value());
  }
};

QTEST_APPLESS_MAIN(TestCodeWriter)
#include "tst_code_writer.moc"
