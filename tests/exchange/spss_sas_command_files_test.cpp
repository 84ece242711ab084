// SPSS and SAS export: the command files line by line, the fixed-column data
// file, short variable names and the layout rules. (pspp runs the .sps in
// tests/cli/exports_native_readers.sh.)

#include <gtest/gtest.h>

#include "core/rec/field.h"
#include "exchange/spss_sas/command_file_writer.h"
#include "tests/exchange/native_formats_fixture.h"

namespace quendra::exchange {
namespace {

using testing::ColumnSpec;
using testing::ReadBytes;
using testing::RowSpec;
using testing::ScratchDir;
using testing::ScriptedInteraction;

// Compares the SPSS and SAS command files, and the fixed-column text file written with each,
// against the exact expected text or telling parts of it. A test writes a .rec with its check
// file, exports it through ExportFile and reads both outputs back; this helper builds the expected
// text with the CR LF that the writers put after every line. Both packages name the data file
// after the command file with the extension .txt. A second export under the same base name
// therefore meets an existing file, and a yes must be queued in the ui before it.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Holds one survey with a field of each kind that the layout treats differently, and writes it
// anew for every test. The third record is deleted and must not appear in the data files.
class CommandFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = dir.file("survey.rec");
    // The labels of BORN, WEIGHT and SMOKER differ from the field names only in case, and the
    // expected command files list no label for them. The label of NAME contains quotes to test
    // their doubling. The second record has empty dates and an empty weight, which must still fill
    // their columns.
    testing::WriteDataFile(rec,
                           {{"ID", core::ftIdNum, 4, 0, "Id number"},
                            {"NAME", core::ftText, 12, 0, "Name \"as typed\""},
                            {"COLOR", core::ftInteger, 1, 0, "Colour"},
                            {"BORN", core::ftDateDMY, 10, 0, "Born"},
                            {"VISIT", core::ftDateYMD, 10, 0, "Date of visit"},
                            {"WEIGHT", core::ftFloat, 5, 1, "Weight"},
                            {"SMOKER", core::ftBoolean, 1, 0, "Smoker"}},
                           {{{"1", "Hansen", "1", "01/02/1980", "2004/01/31", "70,5", "Y"}},
                            {{"2", "Alder", "2", "", "", "", "N"}},
                            {{"3", "Gone", "1", "", "", "", "N"}, true}},
                           "LABELBLOCK\r\n  LABEL colours\r\n    1 Red\r\n    2 \"Blue sky\"\r\n  END\r\nEND\r\n\r\n"
                           "COLOR\r\n  COMMENT LEGAL USE colours\r\nEND\r\n",
                           "Survey 2004");
  }
  ScratchDir dir;
  ScriptedInteraction ui;
  std::string rec;
};

TEST_F(CommandFileTest, SpssCommandFileAndDataFollowTheLayout) {
  const std::string sps = dir.file("survey.sps"), txt = dir.file("survey.txt");
  ASSERT_EQ(testing::ExportFile(ui, rec, ExportKind::Spss, sps).status, ExportStatus::Exported);
  // Columns follow from the field lengths, one after the other: ID takes 4 and ends at 4, NAME
  // takes 12 and ends at 16, COLOR is 17, the two dates take 10 each up to 37, WEIGHT 5 up to 42,
  // and SMOKER is 43. The value labels stand under the field name; the name of the label set,
  // colours, does not appear.
  EXPECT_EQ(ReadBytes(sps),
            Lines({"* Quendra created two files by exporting   .",
                   "* " + rec + " .",
                   "* .",
                   "* 1. " + sps + " .",
                   "*    is the SPSS command file.",
                   "* 2. " + txt + " .",
                   "*    is an ASCII text file containing the raw data.",
                   "*",
                   "* You may modify the commands before running it.",
                   "* Uncomment (remove the *) the last command (SAVE) if the  .",
                   "* command file should save the data as a SPSS data file.",
                   "",
                   "SET DECIMAL=dot.",
                   "DATA LIST",
                   "  FILE = \"" + txt + "\"",
                   "  RECORDS=1",
                   "  / ID 1-4 NAME 5-16(A) ",
                   "    COLOR 17 BORN 18-27(EDATE) VISIT 28-37(ADATE) ",
                   "    WEIGHT 38-42(1) SMOKER 43(A).",
                   "",
                   "FILE LABEL Survey 2004.",
                   "",
                   "VARIABLE LABELS",
                   "            ID \"Id number\"",
                   "          NAME \"Name \"\"as typed\"\"\"",
                   "         COLOR \"Colour\"",
                   "         VISIT \"Date of visit\".",
                   "",
                   "VALUE LABELS",
                   "  COLOR",
                   "    1  \"Red\"",
                   "    2  \"Blue sky\".",
                   "",
                   "execute.",
                   "*********** Uncomment next line to save file ******************.",
                   "* SAVE OUTFILE=\"" + dir.file("survey.sav") + "\".",
                   "***************************************************************.",
                   "*.",
                   ""}));
  // ymd dates become mm/dd/yyyy; an empty one keeps its 10 columns; a decimal comma becomes a point.
  EXPECT_EQ(ReadBytes(txt), "   1Hansen      101/02/198001/31/2004 70.5Y\r\n"
                            "   2Alder       2" + std::string(25, ' ') + "N\r\n");
}

TEST_F(CommandFileTest, SasCommandFileAndDataFollowTheLayout) {
  const std::string sas = dir.file("survey.sas"), txt = dir.file("survey.txt");
  ASSERT_EQ(testing::ExportFile(ui, rec, ExportKind::Sas, sas).status, ExportStatus::Exported);
  // SAS needs the label set as a named format, so colours becomes COLOURS in PROC FORMAT and is
  // attached to COLOR in the FORMAT block at the end. Dates are placed by a start column and an
  // informat, such as @18 for BORN, instead of a column range.
  EXPECT_EQ(ReadBytes(sas),
            Lines({"* Quendra created two files by exporting",
                   "* " + rec,
                   "*",
                   "* 1. " + sas,
                   "*    is the SAS command file",
                   "* 2. " + txt,
                   "*    is an ASCII text file containing the raw data.",
                   "*",
                   "* You may modify the command file before submitting them.   ;",
                   "",
                   "PROC FORMAT;",
                   "  VALUE COLOURS",
                   "    1=\"Red\"",
                   "    2=\"Blue sky\";",
                   "",
                   "run;",
                   "",
                   "DATA survey(LABEL=\"Survey 2004\");",
                   "  INFILE \"" + txt + "\";",
                   "  INPUT",
                   "    ID 1-4 NAME $ 5-16 ",
                   "    COLOR 17 @18 BORN ddmmyy10. @28 VISIT yymmdd10. ",
                   "    WEIGHT 38-42 .1 SMOKER $ 43;",
                   "",
                   "LABEL",
                   "  ID=\"Id number\"",
                   "  NAME=\"Name \"\"as typed\"\"\"",
                   "  COLOR=\"Colour\"",
                   "  VISIT=\"Date of visit\";",
                   "",
                   "FORMAT",
                   "  COLOR COLOURS.",
                   "  BORN ddmmyy10.",
                   "  VISIT yymmdd10.;",
                   "",
                   "run;"}));
  // Unlike in the SPSS data, VISIT keeps its year first, because yymmdd10. reads it that way.
  // Numbers are set to the right of their columns and texts to the left: 70,5 becomes 70.5 with
  // one blank before it in five columns. The gap in the second line is 10 + 10 + 5 = 25 blanks.
  EXPECT_EQ(ReadBytes(txt), "   1Hansen      101/02/19802004/01/31 70.5Y\r\n"
                            "   2Alder       2" + std::string(25, ' ') + "N\r\n");
}

TEST_F(CommandFileTest, ExistingDataFileIsReplacedOnlyWhenTheUserSaysYes) {
  const std::string sps = dir.file("survey.sps"), txt = dir.file("survey.txt");
  // Only the data file exists, not the command file, so the one question concerns a file the user
  // did not name in the export.
  testing::WriteBytes(txt, "keep me");
  // Each answer is queued just before the export that needs it. The no must cancel the whole
  // export with the old text intact.
  ui.answers.push_back(core::mbNo);
  EXPECT_EQ(testing::ExportFile(ui, rec, ExportKind::Spss, sps).status, ExportStatus::Cancelled);
  EXPECT_EQ(ReadBytes(txt), "keep me");
  ui.answers.push_back(core::mbYes);
  EXPECT_EQ(testing::ExportFile(ui, rec, ExportKind::Spss, sps).status, ExportStatus::Exported);
  EXPECT_NE(ReadBytes(txt), "keep me");
}

// BY, TO, WITH as variable names stop SPSS at DATA LIST; a Boolean typed 1
// is the same yes as Y.
TEST(CommandFileNames, SpssSyntaxWordsAreRenamedAndSaidBooleansWrittenYOrN) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("words.rec");
  // BY and BY_ are both present so that the new name of the first collides with the second. The
  // Boolean column holds 1, n and an empty value, to be written as Y, N and a blank. ALLX gets
  // through unchanged.
  testing::WriteDataFile(rec,
                         {{"BY", core::ftInteger, 1, 0, "Grouped by"},
                          {"to", core::ftText, 3},
                          {"WITH", core::ftBoolean, 1},
                          {"ALLX", core::ftInteger, 1},
                          {"BY_", core::ftText, 1}},
                         {{{"1", "abc", "1", "2", "x"}}, {{"2", "d", "n", "3", ""}}, {{"3", "", "", "4", "z"}}},
                         "LABELBLOCK\r\n  LABEL g\r\n    1 One\r\n  END\r\nEND\r\n\r\n"
                         "BY\r\n  COMMENT LEGAL USE g\r\nEND\r\n");
  const ExportResult spss = testing::ExportFile(ui, rec, ExportKind::Spss, dir.file("words.sps"));
  ASSERT_EQ(spss.status, ExportStatus::Exported);
  // Fields are renamed in file order. BY takes BY_ first, so the field that really had that name
  // has to move on to BY_1. The lower-case to is reported in upper case, as it is written in the
  // command file.
  const std::string note = "Variable names SPSS cannot take were renamed: BY as BY_, TO as TO_, WITH as WITH_, BY_ as BY_1.";
  EXPECT_EQ(spss.counters.notes, std::vector<std::string>{note});
  EXPECT_NE(ui.messages.back().text.find(note), std::string::npos) << ui.messages.back().text;
  const std::string sps = ReadBytes(dir.file("words.sps"));
  EXPECT_NE(sps.find("  / BY_ 1 TO_ 2-4(A) \r\n    WITH_ 5(A) ALLX 6 BY_1 7(A).\r\n"), std::string::npos) << sps;
  // The new name has to be the same in the labels as in DATA LIST, or the commands would refer to
  // a variable that was never defined. Names are set to the right in 14 columns, here 11 blanks
  // and BY_.
  EXPECT_NE(sps.find("           BY_ \"Grouped by\""), std::string::npos) << sps;
  EXPECT_NE(sps.find("VALUE LABELS\r\n  BY_\r\n"), std::string::npos) << sps;
  // The widths are 1, 3, 1, 1 and 1, seven characters per line. In the last record the empty text
  // and the empty Boolean leave 3 + 1 = 4 blanks between 3 and 4. One literal serves both
  // packages, since their data files must be identical here.
  const std::string data = "1abcY2x\r\n2d  N3 \r\n3    4z\r\n";
  EXPECT_EQ(ReadBytes(dir.file("words.txt")), data);

  // SAS takes these names; its data file spells yes and no the same way.
  ui.answers.push_back(core::mbYes);  // words.txt exists
  const ExportResult sas = testing::ExportFile(ui, rec, ExportKind::Sas, dir.file("words.sas"));
  ASSERT_EQ(sas.status, ExportStatus::Exported);
  // The notes belong to a single export, so the renames reported for SPSS must not turn up again
  // here.
  EXPECT_TRUE(sas.counters.notes.empty());
  EXPECT_NE(ReadBytes(dir.file("words.sas")).find("    BY 1 TO $ 2-4 \r\n    WITH $ 5 "), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("words.txt")), data);
}

TEST(ShortVariableNames, LongNamesAreCutAndNumberedUntilUnique) {
  ScratchDir dir;
  auto df = core::NewDataFileInfo();
  for (const char* name : {"ABCDEFGHIJ", "ABCDEFGHXY", "LONGNAME", "LONGNAMEZZ", "ABCDEFG9", "ABCDEFG9XY", "SHORT"})
    df->FieldList.push_back(testing::MakeField(name, core::ftInteger, 2));
  // Names are cut to eight characters in field order, and a name already taken is numbered within
  // that length. ABCDEFGHXY is cut to the taken ABCDEFGH and becomes ABCDEFG1. ABCDEFG9XY is cut
  // to the taken ABCDEFG9, whose final digit is counted up from 9 to 10; the number now needs two
  // places, so the G goes as well and ABCDEF10 results.
  EXPECT_EQ(ShortVariableNames(*df), (std::vector<std::string>{"ABCDEFGH", "ABCDEFG1", "LONGNAME", "LONGNAM1",
                                                               "ABCDEFG9", "ABCDEF10", "SHORT"}));
}

TEST(CommandFileLayout, WideTextsLabelSetsWithBlanksAndPlainFiles) {
  ScratchDir dir;
  ScriptedInteraction ui;
  // Three 30-character texts: a second record line in both packages.
  const std::string wide = dir.file("2004data.rec");
  testing::WriteDataFile(wide, {{"A", core::ftText, 30}, {"B", core::ftText, 30}, {"C", core::ftText, 30}},
                         {{{"a", "b", "c"}}});
  ASSERT_EQ(testing::ExportFile(ui, wide, ExportKind::Spss, dir.file("w.sps")).status, ExportStatus::Exported);
  const std::string sps = ReadBytes(dir.file("w.sps"));
  // A and B share the first line with 60 columns, and C no longer fits beside them. It moves to a
  // second line where the columns start again at 1, and RECORDS tells SPSS that two lines make up
  // one record.
  EXPECT_NE(sps.find("  RECORDS=2\r\n  / A 1-30(A) B 31-60(A) \r\n  / C 1-30(A).\r\n"), std::string::npos) << sps;
  // Each value keeps its full 30 columns, including the blanks after the last one on a line.
  EXPECT_EQ(ReadBytes(dir.file("w.txt")), "a" + std::string(29, ' ') + "b" + std::string(29, ' ') + "\r\nc" +
                                              std::string(29, ' ') + "\r\n");
  // There is no check file and so no label set, and the block must be missing altogether, since an
  // empty one would leave a command without content.
  EXPECT_EQ(sps.find("VALUE LABELS"), std::string::npos);
  ui.answers.push_back(core::mbYes);  // w.txt exists
  ASSERT_EQ(testing::ExportFile(ui, wide, ExportKind::Sas, dir.file("w.sas")).status, ExportStatus::Exported);
  const std::string sas = ReadBytes(dir.file("w.sas"));
  EXPECT_NE(sas.find("DATA 2004data;\r\n"), std::string::npos) << sas;
  // SAS gets the same break as a slash in the INPUT statement, which moves on to the next line of
  // the data file.
  EXPECT_NE(sas.find("    A $ 1-30 B $ 31-60 \r\n  / C $ 1-30;\r\n"), std::string::npos) << sas;
  // This rules out both PROC FORMAT and the FORMAT block, as the search finds the word in either.
  EXPECT_EQ(sas.find("FORMAT"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("w.txt")), "a" + std::string(29, ' ') + "b" + std::string(29, ' ') + "\r\nc" +
                                              std::string(29, ' ') + "\r\n");

  // A label set whose name holds a blank becomes LabelKn in SAS, once per field.
  const std::string labelled = dir.file("lab.rec");
  // Both fields use the same label set, which shows how the packages differ: SAS writes the set
  // out once per field under a made-up name, while SPSS writes it once for both.
  testing::WriteDataFile(labelled, {{"SEX", core::ftInteger, 1}, {"ANSWER", core::ftInteger, 1}}, {{{"1", "2"}}},
                         "LABELBLOCK\r\n  LABEL \"yes no\"\r\n    1 Yes\r\n    2 No\r\n  END\r\nEND\r\n\r\n"
                         "SEX\r\n  COMMENT LEGAL USE \"yes no\"\r\nEND\r\n\r\n"
                         "ANSWER\r\n  COMMENT LEGAL USE \"yes no\"\r\nEND\r\n");
  ASSERT_EQ(testing::ExportFile(ui, labelled, ExportKind::Sas, dir.file("lab.sas")).status, ExportStatus::Exported);
  const std::string labSas = ReadBytes(dir.file("lab.sas"));
  EXPECT_NE(labSas.find("  VALUE Label1n\r\n    1=\"Yes\"\r\n    2=\"No\";\r\n  VALUE Label2n\r\n"), std::string::npos)
      << labSas;
  // The names must match those in PROC FORMAT above, with the point that marks a format at the end
  // of each.
  EXPECT_NE(labSas.find("FORMAT\r\n  SEX Label1n.\r\n  ANSWER Label2n.;\r\n"), std::string::npos) << labSas;
  ui.answers.push_back(core::mbYes);  // lab.txt exists
  ASSERT_EQ(testing::ExportFile(ui, labelled, ExportKind::Spss, dir.file("lab.sps")).status, ExportStatus::Exported);
  // Fields with the same set are listed together on one line, followed by a single copy of the
  // labels.
  EXPECT_NE(ReadBytes(dir.file("lab.sps")).find("VALUE LABELS\r\n  SEX ANSWER\r\n    1  \"Yes\"\r\n    2  \"No\".\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quendra::exchange
