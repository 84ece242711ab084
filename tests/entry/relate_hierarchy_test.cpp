// Related files entered together: household -> person -> visit, each data
// file with its own session, executor and screenless form, the RELATE steps
// down, the returns up, the queued parent commands and the records the three
// files hold in the end. Bad hierarchies fail at open time with nothing open.
#include "entry/relate_hierarchy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "checks/process_state.h"
#include "core/qes/text_measure.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/values/values.h"
#include "entry/open_for_entry.h"
#include "entry/relate_open.h"
#include "entry/run_flags.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;

// Field list positions (one data field per questionnaire line).
enum { kHhId = 0, kVillage = 1, kNPers = 2 };
enum { kPHhId = 0, kPid = 1, kName = 2, kAge = 3 };
enum { kVPid = 0, kVNo = 1, kWeight = 2 };

constexpr const char* kHouseholdQes = "HHID ####\r\nVILLAGE __________\r\nNPERS ##\r\n";
constexpr const char* kPersonQes = "HHID ####\r\nPID ####\r\nNAME __________\r\nAGE ###\r\n";
constexpr const char* kVisitQes = "PID ####\r\nVNO ##\r\nWEIGHT ###\r\n";

// The RELATE is followed by a LET: it must wait for the return from person.
constexpr const char* kHouseholdChk =
    "HHID\r\n  KEY UNIQUE 1\r\n  AFTER ENTRY\r\n    RELATE HHID person\r\n    LET VILLAGE=\"Queued\"\r\n"
    "  END\r\nEND\r\n";
constexpr const char* kPersonChk =
    "HHID\r\n  KEY 1\r\nEND\r\nPID\r\n  KEY UNIQUE 2\r\n  AFTER ENTRY\r\n    RELATE PID visit 1\r\n  END\r\nEND\r\n";
constexpr const char* kVisitChk = "PID\r\n  KEY UNIQUE 1\r\nEND\r\n";

struct FileUnderEntry {
  std::unique_ptr<core::TDatafileInfo> df;
  testing::FakeForm form;
  std::unique_ptr<EntrySession> session;
  std::unique_ptr<CommandExecutor> exec;
};

class RelateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quendra_relate_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Flags() = RunFlags{};
    checks::ResetProcessCheckState();
    Make("household", kHouseholdQes, kHouseholdChk);
    Make("person", kPersonQes, kPersonChk);
    Make("visit", kVisitQes, kVisitChk);
  }
  void TearDown() override {
    set.reset();
    files.clear();
    checks::ResetProcessCheckState();
    fs::remove_all(dir);
  }

  void Make(const std::string& name, const std::string& qes, const std::string& chk) {
    std::ofstream(dir / (name + ".qes"), std::ios::binary) << qes;
    quendra::testing::ScriptedInteraction quiet;
    core::MakeDataFileRequest r;
    r.qesFileName = (dir / (name + ".qes")).string();
    r.recFileName = (dir / (name + ".rec")).string();
    r.label = name;
    r.overwriteConfirmed = true;
    ASSERT_EQ(core::MakeDataFile(quiet, r, core::FixedPitchMeasure()).status, core::MakeStatus::Created);
    WriteChk(name, chk);
  }
  void WriteChk(const std::string& name, const std::string& chk) {
    std::ofstream(dir / (name + ".chk"), std::ios::binary | std::ios::trunc) << chk;
  }

  // Opens household.rec and its related files; false when the set failed to open.
  bool Open(const std::function<bool(const std::string&)>& elsewhere = {}) {
    OpenForEntryResult top = OpenForEntry(ui, (dir / "household.rec").string());
    checkErrors = top.checkErrorText;
    if (!top.df) return false;
    RelatedFilesResult related = OpenRelatedFiles(ui, *top.df, elsewhere);
    checkErrors += related.checkErrorText;
    if (!related.ok) return false;
    set = std::make_unique<RelateHierarchy>(ui);
    set->setShowForm([this](int node) { shown.push_back(node); });
    auto add = [this](std::unique_ptr<core::TDatafileInfo> df, const std::string& path, int parent, int reg) {
      auto f = std::make_unique<FileUnderEntry>();
      f->df = std::move(df);
      f->session = std::make_unique<EntrySession>(*f->df, f->form, ui);
      f->exec = std::make_unique<CommandExecutor>(*f->session, f->form, ui);
      f->exec->setBackupRunner([this](core::Interaction&, const std::vector<std::string>& list) {
        backups.push_back(list);
        return true;
      });
      f->exec->install();
      set->addFile(path, parent, reg, *f->session, *f->exec, f->form);
      files.push_back(std::move(f));
    };
    add(std::move(top.df), (dir / "household.rec").string(), -1, -1);
    for (RelatedFile& r : related.files) add(std::move(r.df), r.path, r.parent, r.registryIndex);
    for (auto& f : files) f->session->begin();
    set->start();
    return true;
  }

  EntrySession& S(int node) { return *files[static_cast<std::size_t>(node)]->session; }
  core::TDatafileInfo& D(int node) { return *files[static_cast<std::size_t>(node)]->df; }
  std::string Text(int node, int field) {
    return core::Trim(D(node).FieldList[static_cast<std::size_t>(field)]->FFieldText);
  }
  // Records of a data file as read from disk by a reader of its own: one
  // line per record, trimmed field values joined by "|".
  std::vector<std::string> Dump(const std::string& name) {
    quendra::testing::ScriptedInteraction quiet;
    auto df = core::NewDataFileInfo();
    df->RecFileName = (dir / (name + ".rec")).string();
    std::vector<std::string> out;
    if (!core::OpenDataFile(quiet, *df)) return out;
    for (std::int32_t r = 1; r <= df->NumRecords; ++r) {
      core::ReadRecord(quiet, *df, r);
      std::string line;
      for (const auto& f : df->FieldList) {
        if (f->Felttype == core::ftQuestion) continue;
        if (!line.empty()) line += "|";
        line += core::Trim(f->FFieldText);
      }
      out.push_back(line);
    }
    return out;
  }
  int Count(const std::string& part) const {
    int n = 0;
    for (const auto& m : ui.messages) n += m.text.find(part) != std::string::npos;
    return n;
  }

  fs::path dir;
  quendra::testing::ScriptedInteraction ui;
  std::vector<std::unique_ptr<FileUnderEntry>> files;  // 0 household, 1 person, 2 visit
  std::unique_ptr<RelateHierarchy> set;
  std::vector<int> shown;
  std::vector<std::vector<std::string>> backups;
  std::string checkErrors;  // the check-error report of a file that failed to open
};

TEST_F(RelateTest, HouseholdWithTwoPersonsAndTheirVisits) {
  ASSERT_TRUE(Open());
  ASSERT_EQ(set->size(), 3u);
  EXPECT_TRUE(files[1]->form.readOnly);
  EXPECT_TRUE(files[2]->form.readOnly);
  EXPECT_FALSE(files[0]->form.readOnly);

  // The key leads into person: household record 1 is written at once, and
  // the LET after the RELATE waits.
  S(0).typeText("1\r");
  EXPECT_EQ(Dump("household"), std::vector<std::string>{"1||"});
  EXPECT_TRUE(set->node(0).relateWaiting);
  EXPECT_TRUE(set->node(1).isInRelate);
  EXPECT_EQ(set->activeNode(), 1);
  EXPECT_TRUE(files[0]->form.readOnly);
  EXPECT_FALSE(files[1]->form.readOnly);
  EXPECT_EQ(Text(0, kVillage), "");
  EXPECT_EQ(Text(1, kPHhId), "1");
  EXPECT_EQ(S(1).currentField(), kPid);  // the key is shown, not entered
  EXPECT_FALSE(S(1).requestFocus(kPHhId));
  EXPECT_NE(files[1]->form.panels[6].find("HHID=\"1\""), std::string::npos);

  // Person 101: the one-to-one visit comes after PID and goes back by itself.
  S(1).typeText("101\r");
  EXPECT_EQ(set->activeNode(), 2);
  EXPECT_EQ(Text(2, kVPid), "101");
  ui.answers.push_back(core::mbYes);  // save the visit
  S(2).typeText("1\r70\r");
  EXPECT_EQ(set->activeNode(), 1);
  EXPECT_FALSE(set->node(2).isInRelate);
  EXPECT_TRUE(files[2]->form.readOnly);
  EXPECT_EQ(S(1).currentField(), kName);  // the queued move after PID
  ui.answers.push_back(core::mbYes);
  S(1).typeText("Ann\r34\r");
  // A new person of the same household: the key is filled again.
  EXPECT_EQ(D(1).CurRecord, core::NewRecord);
  EXPECT_EQ(Text(1, kPHhId), "1");
  S(1).typeText("102\r");
  ui.answers.push_back(core::mbYes);
  S(2).typeText("1\r60\r");
  ui.answers.push_back(core::mbYes);
  S(1).typeText("Bob\r40\r");

  // F10 in person: the blank new record is not saved; household resumes its
  // queue (the LET, then the move to the next field).
  EXPECT_FALSE(S(1).closeRequest());
  EXPECT_EQ(set->activeNode(), 0);
  EXPECT_FALSE(set->node(0).relateWaiting);
  EXPECT_FALSE(files[0]->form.readOnly);
  EXPECT_TRUE(files[1]->form.readOnly);
  EXPECT_EQ(files[1]->form.panels[6], "");
  EXPECT_EQ(D(0).CurRecord, 1);
  EXPECT_EQ(Text(0, kVillage), "Queued");
  EXPECT_EQ(S(0).currentField(), kVillage);
  ui.answers.push_back(core::mbYes);
  S(0).typeText("\r2\r");

  EXPECT_EQ(Dump("household"), std::vector<std::string>{"1|Queued|2"});
  EXPECT_EQ(Dump("person"), (std::vector<std::string>{"1|101|Ann|34", "1|102|Bob|40"}));
  EXPECT_EQ(Dump("visit"), (std::vector<std::string>{"101|1|70", "102|1|60"}));
  EXPECT_EQ(Count(core::GetText(21666)), 5);
  // The save question names the file in a set of related files.
  EXPECT_NE(ui.messages.back().text.find("household.rec"), std::string::npos);
}

TEST_F(RelateTest, EnteringAnExistingParentShowsItsChildRecordsOnly) {
  ASSERT_TRUE(Open());
  S(0).typeText("1\r");
  ui.answers.push_back(core::mbYes);
  S(1).typeText("101\r");
  ui.answers.push_back(core::mbYes);
  S(2).typeText("1\r70\r");
  ui.answers.push_back(core::mbYes);
  S(1).typeText("Ann\r34\r");
  S(1).closeRequest();
  ui.answers.push_back(core::mbYes);
  S(0).typeText("\r1\r");  // household 1 saved; a new household
  S(0).typeText("2\r");     // household 2 has no persons yet
  EXPECT_EQ(D(1).CurRecord, core::NewRecord);
  EXPECT_EQ(Text(1, kPHhId), "2");
  EXPECT_EQ(Text(1, kName), "");
  S(1).closeRequest();
  ui.answers.push_back(core::mbNo);  // household 2 is not changed further
  S(0).closeRequest();

  // Back on household 1: person shows Ann, and no record of household 2.
  ASSERT_TRUE(set->node(0).session);
  S(0).firstRecord();
  ASSERT_EQ(D(0).CurRecord, 1);
  S(0).focusFirstField();
  S(0).leaveField();
  EXPECT_EQ(D(1).CurRecord, 1);
  EXPECT_EQ(Text(1, kName), "Ann");
  S(1).nextRecord();  // no further person of household 1: a new one
  EXPECT_EQ(D(1).CurRecord, core::NewRecord);
  EXPECT_EQ(Text(1, kPHhId), "1");
}

TEST_F(RelateTest, ChildRecordKeepsTheKeyOfItsParent) {
  ASSERT_TRUE(Open());
  S(0).typeText("7\r");
  ASSERT_EQ(set->activeNode(), 1);
  // A command that changes the key cannot make an orphan.
  S(1).setFieldByCommand(kPHhId, "8", true);
  ui.answers.push_back(core::mbYes);
  EXPECT_FALSE(S(1).saveRecord());
  EXPECT_EQ(Count("must hold \"7\""), 1);
  EXPECT_EQ(Text(1, kPHhId), "7");
  EXPECT_TRUE(Dump("person").empty());
  ui.answers.push_back(core::mbYes);
  EXPECT_TRUE(S(1).saveRecord());
  EXPECT_EQ(Dump("person"), std::vector<std::string>{"7|||"});
  // Nor can the filter be taken off to reach other households' records.
  S(1).deactivateFilter();
  EXPECT_TRUE(S(1).filterActive());
  ui.texts.push_back("9");
  S(1).defineFilter();
  EXPECT_TRUE(ui.textRequests.empty());
}

TEST_F(RelateTest, OneToOneChildReturnsOnAnUnchangedRecordToo) {
  ASSERT_TRUE(Open());
  S(0).typeText("1\r");
  S(1).typeText("101\r");
  ASSERT_EQ(set->activeNode(), 2);
  ASSERT_TRUE(set->node(2).oneToOne);
  // Enter through the fields without typing: the last one leaves the child.
  S(2).leaveField();
  S(2).leaveField();
  EXPECT_EQ(set->activeNode(), 1);
  EXPECT_TRUE(Dump("visit").empty());
  EXPECT_EQ(Count(core::GetText(21666)), 0);
}

TEST_F(RelateTest, EmptyKeyGoesNowhere) {
  WriteChk("household",
           "HHID\r\n  KEY UNIQUE 1\r\nEND\r\nVILLAGE\r\n  AFTER ENTRY\r\n    RELATE HHID person\r\n  END\r\nEND\r\n");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(S(0).requestFocus(kVillage));  // HHID passed over, empty
  S(0).leaveField();                          // VILLAGE: RELATE with an empty HHID
  EXPECT_EQ(Count(core::Format(core::GetText(21696), {"person.rec", "HHID"})), 1);
  EXPECT_EQ(set->activeNode(), 0);
  EXPECT_FALSE(set->node(1).isInRelate);
  EXPECT_TRUE(Dump("household").empty());
}

TEST_F(RelateTest, ClosingWhileAChildIsEnteredLosesNothing) {
  ASSERT_TRUE(Open());
  S(0).typeText("1\r");
  S(1).typeText("101\r");
  ASSERT_EQ(set->activeNode(), 2);
  S(2).typeText("3");
  // Person waits for visit: closing it shows visit again.
  EXPECT_FALSE(S(1).closeRequest());
  EXPECT_EQ(shown.back(), 2);
  EXPECT_TRUE(set->node(2).isInRelate);
  // The top refuses while a record below it is being entered.
  EXPECT_FALSE(S(0).closeRequest());
  EXPECT_EQ(Count("is being entered"), 1);
  // Cancel on the save question keeps the visit record open.
  ui.answers.push_back(core::mbCancel);
  EXPECT_FALSE(S(2).closeRequest());
  EXPECT_TRUE(set->node(2).isInRelate);
  EXPECT_EQ(Text(2, kVNo), "3");
}

TEST_F(RelateTest, DeletingAParentRecordWarnsOfOrphans) {
  ASSERT_TRUE(Open());
  S(0).typeText("1\r");
  S(1).closeRequest();
  S(0).firstRecord();
  S(0).toggleDeleteMark();  // Cancel
  EXPECT_FALSE(D(0).CurRecDeleted);
  EXPECT_EQ(Count(core::GetText(21692)), 1);
  ui.answers.push_back(core::mbOK);
  S(0).toggleDeleteMark();
  EXPECT_TRUE(D(0).CurRecDeleted);
}

TEST_F(RelateTest, ListBackupTakesTheWholeHierarchy) {
  WriteChk("household", std::string(kHouseholdChk) + "AFTER FILE\r\n  BACKUP " + (dir / "safe").string() +
                            "\r\nEND\r\n");
  ASSERT_TRUE(Open());
  S(0).typeText("1\r");
  S(1).closeRequest();
  set->dissolve();
  ui.answers.push_back(core::mbNo);
  ASSERT_TRUE(S(0).closeRequest());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0], (std::vector<std::string>{(dir / "safe").string(), (dir / "household.rec").string(),
                                                  (dir / "person.rec").string(), (dir / "visit.rec").string()}));
}

TEST_F(RelateTest, HintAndFindRelateFieldLines) {
  ASSERT_TRUE(Open());
  const auto links = set->links(1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(FindRelateFieldLines(links), std::vector<std::string>{"PID  relate via PID to visit.rec"});
  EXPECT_EQ(RelateHintLines(links),
            (std::vector<std::string>{" Relates in PID to visit.rec", " via keyfield PID", ""}));
  EXPECT_EQ(RelateHintLines(set->links(2)), std::vector<std::string>{" Has no relates"});
}

// --- Hierarchies that cannot be opened ---

struct BadSet {
  const char* name;
  std::function<void(RelateTest&)> arrange;
  const char* message;  // part of the error shown
};

class BadHierarchyTest : public RelateTest, public ::testing::WithParamInterface<BadSet> {
 public:
  using RelateTest::Make;
  using RelateTest::WriteChk;
  fs::path Dir() const { return dir; }
};

TEST_P(BadHierarchyTest, FailsAtOpenWithAMessageAndLeavesNothingOpen) {
  const BadSet& c = GetParam();
  c.arrange(*this);
  const int before = core::OpenDataFileCount();
  EXPECT_FALSE(Open([this](const std::string& path) { return path.find("elsewhere") != std::string::npos; }));
  EXPECT_EQ(core::OpenDataFileCount(), before);
  // Shown as a message, or in the check-error report of the file that names it.
  bool found = checkErrors.find(c.message) != std::string::npos;
  for (const auto& m : ui.messages) found = found || m.text.find(c.message) != std::string::npos;
  EXPECT_TRUE(found) << (ui.messages.empty() ? checkErrors : ui.messages.back().text);
}

INSTANTIATE_TEST_SUITE_P(
    Relate, BadHierarchyTest,
    ::testing::Values(
        BadSet{"MissingChild", [](RelateTest& t) { fs::remove(static_cast<BadHierarchyTest&>(t).Dir() / "visit.rec"); },
               "visit.rec"},
        BadSet{"Cycle",
               [](RelateTest& t) {
                 static_cast<BadHierarchyTest&>(t).WriteChk(
                     "visit", "PID\r\n  KEY UNIQUE 1\r\n  AFTER ENTRY\r\n    RELATE PID household\r\n  END\r\nEND\r\n");
               },
               "cycle"},
        BadSet{"ChildWithoutKeyField",
               [](RelateTest& t) { static_cast<BadHierarchyTest&>(t).Make("visit", "VNO ##\r\nWEIGHT ###\r\n", ""); },
               "The field PID not found in data file"},
        BadSet{"ChildKeyNotIndexed",
               [](RelateTest& t) { static_cast<BadHierarchyTest&>(t).WriteChk("visit", ""); }, "is not a KEY field"},
        BadSet{"ChildOpenElsewhere",
               [](RelateTest& t) {
                 auto& b = static_cast<BadHierarchyTest&>(t);
                 b.Make("elsewhere", kVisitQes, kVisitChk);
                 b.WriteChk("person", "HHID\r\n  KEY 1\r\nEND\r\nPID\r\n  KEY UNIQUE 2\r\n  AFTER ENTRY\r\n"
                                      "    RELATE PID elsewhere\r\n  END\r\nEND\r\n");
               },
               "open in another window"}),
    [](const ::testing::TestParamInfo<BadSet>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendra::entry
