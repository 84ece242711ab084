// Data entry with the audit trail switched on: each save logs one entry
// before the record is written; a save the trail cannot take is refused, a
// record write that fails after its entry is marked as not carried out, a
// trail cut short is reported on opening, and AUDITREASON asks why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/check_file_data.h"
#include "core/audit/audit_trail.h"
#include "core/audit/audit_verify.h"
#include "core/clock.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/pack.h"
#include "entry/entry_session.h"
#include "entry/field_rules.h"
#include "entry/record_history.h"
#include "entry/run_flags.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;
namespace audit = core::audit;
using testing::FakeForm;

// Indexes into FieldList for visits.rec. They start at 1 because field 0 is the form's title,
// which takes no input.
enum { kId = 1, kName, kAge, kSex, kVisit, kWeight };

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RecordAuditTest : public ::testing::Test {
 protected:
  // The trail is switched on before any session exists, so it already holds an entry when the
  // first save comes. The tests therefore look for their own entries from index 1.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quendra_audit_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    rec = dir / "visits.rec";
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "entry" / "visits.rec", rec);
    std::string error;
    ASSERT_TRUE(audit::EnableAudit(rec.string(), &error)) << error;
    trail = dir / "visits.audit";
    Flags() = RunFlags{};
  }
  // The session works on *df, so it has to go before the data file does.
  void TearDown() override {
    session.reset();
    df.reset();
    // The write fault is static and would outlast this fixture. It is cleared here too, in case a
    // failed ASSERT left a test before its own reset.
    core::RecStream::SetWriteFault(nullptr);
    fs::remove_all(dir);
  }
  void Begin(bool reason = false) {
    df = core::NewDataFileInfo();
    df->RecFileName = rec.string();
    ASSERT_TRUE(core::OpenDataFile(ui, *df));
    // Stands in for a check file with AUDITREASON. It is set before the session is created, so the
    // session has it from the start.
    if (reason) {
      df->CheckData = std::make_shared<checks::CheckFileData>();
      df->CheckData->AuditReason = true;
    }
    session = std::make_unique<EntrySession>(*df, form, ui);
    session->begin();
  }
  // Record 1's NAME becomes `name`; Next saves after the Yes to "Save?".
  void RenameFirst(const std::string& name) {
    session->firstRecord();
    session->requestFocus(kName);
    // NAME is 10 characters wide, so ten backspaces empty it whatever it held.
    session->typeText(std::string(10, kBackspace) + name);
    ui.answers.push_back(core::mbYes);
    session->nextRecord();
  }
  // Dereferences the entry of each line, so it is meant for trails in which every line could be
  // read as an entry.
  std::vector<audit::Entry> Entries() {
    auto t = audit::ReadTrail(trail.string(), nullptr);
    std::vector<audit::Entry> out;
    for (const auto& line : t->lines) out.push_back(*line.entry);
    return out;
  }
  bool TrailIntactAndMatching() {
    auto t = audit::ReadTrail(trail.string(), nullptr);
    auto chain = audit::CheckChain(*t);
    // Replays the logged changes against the data file. `checked` is tested beside `matches` so
    // that a replay that could not be done does not pass as agreement.
    auto replay = audit::ReplayAgainstDataFile(*t, rec.string());
    return chain.fault == audit::ChainFault::None && !chain.cutShort && replay.checked &&
           replay.matches;
  }
  // Records count from 1 and take 37 bytes each: 34 of data, then the end mark and line end, which
  // are left off. Record 3 starts at Offset + 2 * 37 = Offset + 74.
  std::string recordLine(int n) {
    std::string all = ReadAll(rec);
    return all.substr(static_cast<std::size_t>(df->Offset) + static_cast<std::size_t>(n - 1) * 37,
                      34);
  }
  core::ScopedClock clock{core::DateTime{2003, 7, 15, 10, 0, 0}};
  fs::path dir, rec, trail;
  quendra::testing::ScriptedInteraction ui;
  FakeForm form;
  std::unique_ptr<core::TDatafileInfo> df;
  std::unique_ptr<EntrySession> session;
};

TEST_F(RecordAuditTest, ChangeNewRecordAndDeletionAreLoggedInOrder) {
  Begin();
  RenameFirst("Smyth");
  ASSERT_TRUE(ui.messages.size() == 1) << ui.messages.back().text;  // only "Save record?"
  // A new record: typed through to its last field, saved on the way out.
  session->newRecordCommand();
  // Queued before the typing, because the save question comes up while the last field is being
  // left.
  ui.answers.push_back(core::mbYes);
  for (const char* typed : {"3\r", "Brown\r", "51\r", "1", "5/3\r", "12345"})
    session->typeText(typed);
  // Record 2 marked for deletion.
  session->lastRecord();  // from the new record: record 3 is last; back one to 2
  session->previousRecord();
  ASSERT_EQ(df->CurRecord, 2);
  session->toggleDeleteMark();
  // The delete mark counts as a change to the record, so moving away from record 2 brings the save
  // question.
  ui.answers.push_back(core::mbYes);
  session->firstRecord();

  auto e = Entries();
  // The entry from switching the trail on, then the change, the new record and the deletion.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].action, audit::action::kChange);
  EXPECT_EQ(e[1].record, 1);
  ASSERT_EQ(e[1].fields.size(), 1u);
  EXPECT_EQ(e[1].fields[0].name, "NAME");
  EXPECT_EQ(e[1].fields[0].oldValue, "Smith");
  EXPECT_EQ(e[1].fields[0].newValue, "Smyth");
  EXPECT_EQ(e[1].user, audit::LoginName());
  EXPECT_EQ(e[2].action, audit::action::kNew);
  EXPECT_EQ(e[2].record, 3);
  EXPECT_EQ(e[2].fields.size(), 6u);
  EXPECT_EQ(e[3].action, audit::action::kDeleted);
  EXPECT_EQ(e[3].record, 2);
  EXPECT_EQ(recordLine(1), "   1Smyth      42Y05/03/2003 71.50");
  EXPECT_TRUE(TrailIntactAndMatching());
}

TEST_F(RecordAuditTest, SaveTheTrailCannotTakeIsRefusedAndTheRecordKept) {
  Begin();
  const std::string data = ReadAll(rec), log = ReadAll(trail);
  {
    // Fails the way a write to a full disk does. The hook covers the trail alone and ends with the
    // block, so the second attempt below can go through.
    audit::ScopedWriteHook full([](int, const char*, std::size_t) -> long {
      errno = ENOSPC;
      return -1;
    });
    RenameFirst("Smyth");
  }
  EXPECT_EQ(ReadAll(rec), data) << "the record is not saved";
  EXPECT_EQ(ReadAll(trail), log);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text,
            core::Format(core::GetText(24008), {trail.string(), std::strerror(ENOSPC)}));
  EXPECT_EQ(df->CurRecord, 1) << "the typed record stays on the form";
  EXPECT_TRUE(df->CurRecModified);
  // Once the trail takes it, the same record is saved and logged.
  ui.answers.push_back(core::mbYes);
  // Nothing is typed again: the refused change is still on the form and is saved from there.
  session->nextRecord();
  EXPECT_EQ(recordLine(1), "   1Smyth      42Y05/03/2003 71.50");
  // One change beside the first entry, so the refused attempt left nothing in the trail.
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_TRUE(TrailIntactAndMatching());
}

TEST_F(RecordAuditTest, RecordWriteFailingAfterItsEntryIsNotedAsNotSaved) {
  Begin();
  const std::string data = ReadAll(rec);
  session->firstRecord();
  session->requestFocus(kName);
  session->typeText(std::string(10, kBackspace) + "Smyth");
  // Set only after the typing, so it strikes the save itself. It affects the data file's stream
  // and not the trail, which is how the entry gets written and the record does not.
  core::RecStream::SetWriteFault([](std::int64_t, std::size_t) { return true; });
  ui.answers = {core::mbYes, core::mbNo};  // Save? Yes; the retry question: No
  session->nextRecord();
  core::RecStream::SetWriteFault(nullptr);
  EXPECT_EQ(ReadAll(rec), data);
  auto e = Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].action, audit::action::kChange);
  EXPECT_EQ(e[2].action, audit::action::kNotSaved);
  // The note points back to the change by its sequence number. That lets a replay pass over the
  // change and still agree with the unchanged data file.
  EXPECT_EQ(e[2].refers, e[1].seq);
  EXPECT_TRUE(TrailIntactAndMatching()) << "the file and the trail still agree";
}

TEST_F(RecordAuditTest, TrailCutShortIsReportedOnOpeningAndSavesAreRefused) {
  std::string log = ReadAll(trail);
  // Taking off the last byte leaves the final line incomplete. This has to happen before Begin,
  // since the trail is examined as the file is opened.
  log.pop_back();
  std::ofstream(trail, std::ios::binary | std::ios::trunc) << log;
  const std::string data = ReadAll(rec);
  Begin();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            core::Format(core::GetText(24010), {trail.string(), rec.string()}));
  // The save is answered with Yes, so it is the damaged trail that stops it and not the user.
  RenameFirst("Smyth");
  EXPECT_EQ(ReadAll(rec), data);
  EXPECT_EQ(ReadAll(trail), log) << "nothing is repaired";
}

TEST_F(RecordAuditTest, AuditReasonAsksWhyASavedRecordChanges) {
  Begin(true);
  // The trailing blanks are there on purpose: the logged reason below has lost them.
  ui.texts = {std::optional<std::string>("typing error  ")};
  RenameFirst("Smyth");
  ASSERT_EQ(ui.textRequests.size(), 1u);
  EXPECT_EQ(ui.textRequests[0].prompt, core::Format(core::GetText(24016), {"1"}));
  auto e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].reason, "typing error");
  // No reason: not saved.
  const std::string data = ReadAll(rec);
  ui.texts = {std::optional<std::string>("")};
  RenameFirst("Smath");
  EXPECT_EQ(ReadAll(rec), data);
  EXPECT_EQ(ui.messages.back().text, core::GetText(24018));
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(RecordAuditTest, HistoryOfARecordLeavesOutUnsavedChangesAndStartsAfterAPack) {
  Begin();
  RenameFirst("Smyth");
  // RenameFirst has moved on to record 2, so go back before editing AGE.
  session->firstRecord();
  session->requestFocus(kAge);
  session->typeText(std::string(3, kBackspace) + "43");
  core::RecStream::SetWriteFault([](std::int64_t, std::size_t) { return true; });
  // Assigning instead of appending drops any answers left over, so these two meet the save and
  // retry questions in that order.
  ui.answers = {core::mbYes, core::mbNo};  // saved? Yes; retry? No: not saved
  session->nextRecord();
  core::RecStream::SetWriteFault(nullptr);
  RecordHistory h = ReadRecordHistory(rec.string(), 1);
  ASSERT_TRUE(h.hasTrail);
  // The trail holds the AGE change and the note that it was not saved. The history shows neither
  // of them.
  ASSERT_EQ(h.rows.size(), 1u) << "the AGE change was not carried out";
  EXPECT_EQ(h.rows[0].field, "NAME");
  EXPECT_EQ(h.rows[0].oldValue, "Smith");
  EXPECT_EQ(h.rows[0].newValue, "Smyth");
  EXPECT_EQ(h.rows[0].action, core::GetText(24048));
  EXPECT_EQ(h.rows[0].user, audit::LoginName());
  EXPECT_TRUE(ReadRecordHistory(rec.string(), 2).rows.empty());
  // The pack works on the file by name, so the session and its open file are closed first.
  session.reset();
  df.reset();
  ui.answers = {core::mbOK, core::mbOK};
  ASSERT_EQ(core::PackDataFile(ui, rec.string()).status, core::ToolStatus::Done);
  EXPECT_TRUE(ReadRecordHistory(rec.string(), 1).rows.empty())
      << "numbers before a pack meant other records";
}

TEST_F(RecordAuditTest, FileWithoutTrailIsLeftAlone) {
  // SetUp has switched the trail on, so it is removed before opening. The save must then work
  // without a trail and must not start a new one.
  fs::remove(trail);
  Begin();
  RenameFirst("Smyth");
  EXPECT_EQ(recordLine(1), "   1Smyth      42Y05/03/2003 71.50");
  EXPECT_FALSE(fs::exists(trail));
}

}  // namespace
}  // namespace quendra::entry
