// The audit trail: its lines, the hash chain and what verify finds in a
// trail that was tampered with, cut short or no longer matches its data file;
// appends the disk refuses; the entry of a record save and of a tool run.

#include "core/audit/audit_trail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "core/audit/audit_json.h"
#include "core/audit/audit_record.h"
#include "core/audit/audit_tool_run.h"
#include "core/audit/audit_verify.h"
#include "core/crypto/crypto.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/tools/pack.h"
#include "support/scripted_interaction.h"

namespace quendra::core::audit {
namespace {

namespace fs = std::filesystem;
using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

const std::string kVisits = std::string(QUENDRA_FIXTURES) + "/tools/visits.rec";

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t nl = bytes.find('\n', at);
    if (nl == std::string::npos) nl = bytes.size();
    out.push_back(bytes.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

Entry ChangeEntry(long long record, const std::string& field, const std::string& from,
                  const std::string& to) {
  Entry e;
  e.action = action::kChange;
  e.record = record;
  e.keys = {{"ID", std::to_string(record)}};
  e.fields = {FieldChange{field, from, to, false}};
  return e;
}

TEST(AuditLine, RoundTripsWindows1252TextAsUtf8Json) {
  Entry e = ChangeEntry(7, "NAME", "Jos\xE9 \"J\"", "Zo\xEB\t\x01\\");
  e.fields.push_back(FieldChange{"SECRET", "", "", true});
  e.reason = "typed wrong \x80 5";
  Stamp(e);
  e.seq = 3;
  e.prev = std::string(64, 'a');
  const std::string line = EntryToLine(e);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("Jos\xC3\xA9"), std::string::npos) << "UTF-8 in the file";
  EXPECT_NE(line.find("\\u0001"), std::string::npos);
  EXPECT_EQ(line.find("SECRET\",\"old"), std::string::npos) << "no values of an encrypted field";
  EXPECT_EQ(line.rfind("\"prev\":"), line.size() - 2 - 64 - 8) << "prev is the last member";
  std::optional<Entry> back = EntryFromLine(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seq, 3);
  EXPECT_EQ(back->record, 7);
  ASSERT_EQ(back->fields.size(), 2u);
  EXPECT_EQ(back->fields[0].oldValue, "Jos\xE9 \"J\"");
  EXPECT_EQ(back->fields[0].newValue, "Zo\xEB\t\x01\\");
  EXPECT_TRUE(back->fields[1].encrypted);
  EXPECT_EQ(back->reason, e.reason);
  EXPECT_EQ(back->keys, e.keys);
  EXPECT_EQ(back->user, LoginName());
  EXPECT_EQ(back->time.size(), 20u);
  EXPECT_EQ(back->offset.size(), 6u);
}

TEST(AuditLine, RefusesWhatIsNotAnEntry) {
  for (const char* bad :
       {"", "{", "[]", "{\"v\":1}", "{\"v\":2,\"seq\":1}", "{\"v\":1,\"seq\":1,\"action\":\"x\"}",
        "{\"v\":1,\"seq\":1,\"action\":\"new\",\"prev\":\"0\"} x"})
    EXPECT_FALSE(EntryFromLine(bad)) << bad;
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class AuditTrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kVisits, rec);
    std::string error;
    ASSERT_TRUE(EnableAudit(rec, &error)) << error;
    path = AuditPathFor(rec);
  }
  std::unique_ptr<AuditTrail> Open() {
    std::string error;
    auto t = AuditTrail::Open(path, &error);
    EXPECT_TRUE(t) << error;
    return t;
  }
  ChainReport Chain() {
    std::string error;
    auto t = ReadTrail(path, &error);
    EXPECT_TRUE(t) << error;
    return CheckChain(*t);
  }
  // Five lines: enable, then four changes of record 1.
  void FillTrail() {
    auto t = Open();
    for (int i = 0; i < 4; ++i)
      ASSERT_GT(
          t->append(ChangeEntry(1, "NAME", "v" + std::to_string(i), "v" + std::to_string(i + 1)),
                    nullptr),
          0);
  }
  ScratchDir dir;
  std::string rec = dir.file("visits.rec");
  std::string path;
};

TEST_F(AuditTrailTest, EnablingWritesTheFirstLineOnceWithTheDataFilesHash) {
  EXPECT_EQ(path, dir.file("visits.audit"));
  auto lines = Lines(ReadBytes(path));
  ASSERT_EQ(lines.size(), 1u);
  auto e = EntryFromLine(lines[0]);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->action, action::kEnable);
  EXPECT_EQ(e->seq, 1);
  EXPECT_EQ(e->prev, kNoPreviousHash);
  EXPECT_EQ(e->sha256, Sha256Hex(ReadBytes(rec)));
  std::string error;
  EXPECT_FALSE(EnableAudit(rec, &error)) << "an existing trail is never replaced";
  EXPECT_NE(error.find("exists"), std::string::npos);
  EXPECT_EQ(Lines(ReadBytes(path)).size(), 1u);
}

TEST_F(AuditTrailTest, CompanionIsFoundInAnyLetterCase) {
  fs::rename(path, dir.file("VISITS.AUDIT"));
  EXPECT_EQ(AuditPathFor(rec), dir.file("VISITS.AUDIT"));
  EXPECT_TRUE(HasAuditTrail(rec));
  fs::remove(dir.file("VISITS.AUDIT"));
  EXPECT_FALSE(HasAuditTrail(rec));
}

TEST_F(AuditTrailTest, EachLineChainsToTheOneBefore) {
  FillTrail();
  auto lines = Lines(ReadBytes(path));
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto e = EntryFromLine(lines[i]);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->seq, static_cast<long long>(i + 1));
    EXPECT_EQ(e->prev, Sha256Hex(lines[i - 1]));
  }
  ChainReport r = Chain();
  EXPECT_EQ(r.fault, ChainFault::None) << r.detail;
  EXPECT_EQ(r.lines, 5);
  EXPECT_FALSE(r.cutShort);
}

struct TamperCase {
  const char* name;
  std::function<void(std::vector<std::string>&)> tamper;
  ChainFault fault;
  long long line;
};

class TamperTest : public AuditTrailTest, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(TamperTest, VerifyNamesTheFirstBadLine) {
  FillTrail();
  auto lines = Lines(ReadBytes(path));
  GetParam().tamper(lines);
  WriteBytes(path, Join(lines));
  ChainReport r = Chain();
  EXPECT_EQ(r.fault, GetParam().fault) << ChainFaultName(r.fault) << " " << r.detail;
  EXPECT_EQ(r.faultLine, GetParam().line) << r.detail;
}

void Replace(std::string& s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TamperTest,
    ::testing::Values(
        TamperCase{"ValueChanged", [](auto& l) { Replace(l[2], "\"v2\"", "\"v9\""); },
                   ChainFault::Changed, 3},
        TamperCase{"UserChanged", [](auto& l) { Replace(l[1], "\"user\":\"", "\"user\":\"x"); },
                   ChainFault::Changed, 2},
        TamperCase{"FirstLineChanged",
                   [](auto& l) { Replace(l[0], "\"sha256\":\"", "\"sha256\":\"0"); },
                   ChainFault::Changed, 1},
        TamperCase{"LineRemoved", [](auto& l) { l.erase(l.begin() + 2); }, ChainFault::Removed, 3},
        TamperCase{"FirstLineRemoved", [](auto& l) { l.erase(l.begin()); }, ChainFault::Removed, 1},
        TamperCase{"LineCopiedIn", [](auto& l) { l.insert(l.begin() + 3, l[2]); },
                   ChainFault::Inserted, 4},
        TamperCase{"ForgedLineInserted",
                   [](auto& l) {
                     // A well-made line with the right prev and seq: the next line's seq gives it
                     // away.
                     Entry e = ChangeEntry(2, "AGE", "1", "2");
                     Stamp(e);
                     e.seq = 3;
                     e.prev = Sha256Hex(l[1]);
                     l.insert(l.begin() + 2, EntryToLine(e));
                   },
                   ChainFault::Inserted, 3},
        TamperCase{"GarbageLine", [](auto& l) { l[3] = "not json"; }, ChainFault::Unreadable, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuditTrailTest, TrailCutShortIsReportedAndNotAppendedTo) {
  FillTrail();
  std::string bytes = ReadBytes(path);
  bytes.resize(bytes.size() - 20);  // the last write did not finish
  WriteBytes(path, bytes);
  ChainReport r = Chain();
  EXPECT_TRUE(r.cutShort);
  EXPECT_EQ(r.fault, ChainFault::None) << "the whole lines before it are intact";
  auto t = Open();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->cutShort());
  std::string error;
  EXPECT_EQ(t->append(ChangeEntry(1, "NAME", "a", "b"), &error), 0);
  EXPECT_NE(error.find("cut short"), std::string::npos);
  EXPECT_EQ(ReadBytes(path), bytes) << "nothing is repaired or added";
}

TEST_F(AuditTrailTest, AppendTheDiskRefusesLeavesTheTrailAsItWas) {
  FillTrail();
  const std::string before = ReadBytes(path);
  auto t = Open();
  struct Case {
    const char* name;
    ScopedWriteHook::Write write;
  };
  const Case cases[] = {
      {"disk full",
       [](int, const char*, std::size_t) -> long {
         errno = ENOSPC;
         return -1;
       }},
      {"half a line",
       [](int fd, const char* b, std::size_t n) -> long { return ::write(fd, b, n / 2); }},
      {"read-only",
       [](int, const char*, std::size_t) -> long {
         errno = EROFS;
         return -1;
       }},
  };
  for (const Case& c : cases) {
    ScopedWriteHook hook(c.write);
    std::string error;
    EXPECT_EQ(t->append(ChangeEntry(1, "NAME", "a", "b"), &error), 0) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(ReadBytes(path), before) << c.name;
  }
  // The next append, once the disk takes it, carries on the chain.
  EXPECT_EQ(t->append(ChangeEntry(1, "NAME", "a", "b"), nullptr), 6);
  EXPECT_EQ(Chain().fault, ChainFault::None);
}

TEST_F(AuditTrailTest, AnotherWriterAppendingIsNoticedBeforeTheNextLine) {
  auto first = Open();
  auto second = Open();
  EXPECT_EQ(first->append(ChangeEntry(1, "NAME", "a", "b"), nullptr), 2);
  EXPECT_EQ(second->append(ChangeEntry(1, "NAME", "b", "c"), nullptr), 3);
  EXPECT_EQ(Chain().fault, ChainFault::None);
}

// Saving records through the record entry, then replaying the trail.
class AuditReplayTest : public AuditTrailTest {
 protected:
  void SetUp() override {
    AuditTrailTest::SetUp();
    df = NewDataFileInfo();
    df->RecFileName = rec;
    ASSERT_TRUE(OpenDataFile(ui, *df));
    trail = Open();
  }
  // Reads record n, lets `edit` change the fields, logs and writes it.
  void Save(std::int32_t n, const std::function<void()>& edit) {
    if (n != NewRecord)
      ReadRecord(ui, *df, n);
    else
      ClearRecord(*df);
    edit();
    std::optional<Entry> e = RecordSaveEntry(*df, n);
    if (e) {
      ASSERT_GT(trail->append(*e, nullptr), 0);
    }
    WriteRecord(ui, *df, n);
  }
  TeField& F(const char* name) { return *df->GetField(name); }
  ReplayReport Replay() {
    auto t = ReadTrail(path, nullptr);
    return ReplayAgainstDataFile(*t, rec);
  }
  std::vector<Entry> Entries(const ListFilter& filter = {}) {
    return FilterEntries(*ReadTrail(path, nullptr), filter);
  }
  ScriptedInteraction ui;
  std::unique_ptr<TDatafileInfo> df;
  std::unique_ptr<AuditTrail> trail;
};

TEST_F(AuditReplayTest, SavesAreLoggedWithOldAndNewValuesAndReplayMatches) {
  Save(1, [&] { F("AGE").FFieldText = "35"; });
  Save(3, [&] { df->CurRecDeleted = true; });
  Save(2, [&] { df->CurRecDeleted = false; });
  Save(1, [] {});  // nothing changed: no entry
  Save(NewRecord, [&] {
    F("ID").FFieldText = "6";
    F("NAME").FFieldText = "Eve";
  });
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[1].action, action::kChange);
  ASSERT_EQ(entries[1].fields.size(), 1u);
  EXPECT_EQ(entries[1].fields[0].name, "AGE");
  EXPECT_EQ(entries[1].fields[0].oldValue, "34");
  EXPECT_EQ(entries[1].fields[0].newValue, "35");
  EXPECT_EQ(entries[2].action, action::kDeleted);
  EXPECT_EQ(entries[2].record, 3);
  EXPECT_TRUE(entries[2].fields.empty());
  EXPECT_EQ(entries[3].action, action::kUndeleted);
  EXPECT_EQ(entries[4].action, action::kNew);
  EXPECT_EQ(entries[4].record, 6);
  ASSERT_EQ(entries[4].fields.size(), 2u);
  EXPECT_EQ(entries[4].fields[1].newValue, "Eve");

  ReplayReport r = Replay();
  EXPECT_TRUE(r.checked) << r.error;
  EXPECT_TRUE(r.matches) << r.record << " " << r.field << " " << r.expected << " / " << r.found;
  EXPECT_EQ(r.recordsCompared, 4);

  auto filter = [](auto set) {
    ListFilter f;
    set(f);
    return f;
  };
  EXPECT_EQ(Entries(filter([](ListFilter& f) { f.record = 1; })).size(), 1u);
  EXPECT_EQ(Entries(filter([](ListFilter& f) { f.field = "name"; })).size(), 1u);
  EXPECT_EQ(Entries(filter([](ListFilter& f) { f.user = "nobody-here"; })).size(), 0u);
  EXPECT_EQ(Entries(filter([](ListFilter& f) { f.since = "2999-01-01"; })).size(), 0u);
  EXPECT_EQ(Entries(filter([](ListFilter& f) { f.since = "2000-01-01"; })).size(), 5u);
}

TEST_F(AuditReplayTest, ReplayNamesTheFirstRecordChangedBehindTheTrailsBack) {
  Save(1, [&] { F("AGE").FFieldText = "35"; });
  Save(3, [&] { F("AGE").FFieldText = "72"; });
  df.reset();
  // Record 3's AGE (after ID and NAME, 24 characters) edited outside the program.
  std::string bytes = ReadBytes(rec);
  std::size_t at = bytes.find("Cecilia");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 20, 3, " 73");
  WriteBytes(rec, bytes);
  ReplayReport r = Replay();
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.record, 3);
  EXPECT_EQ(r.field, "AGE");
  EXPECT_EQ(r.expected, "72");
  EXPECT_EQ(r.found, "73");
}

TEST_F(AuditReplayTest, WithoutRecordEntriesTheFileMustHashAsLogged) {
  EXPECT_TRUE(Replay().matches);
  df.reset();
  WriteBytes(rec, ReadBytes(rec) + " ");
  ReplayReport r = Replay();
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.record, 0);
}

TEST_F(AuditReplayTest, EntryMarkedNotSavedIsLeftOutOfTheReplay) {
  ReadRecord(ui, *df, 1);
  F("AGE").FFieldText = "99";
  long long seq = trail->append(*RecordSaveEntry(*df, 1), nullptr);
  Entry undo;
  undo.action = action::kNotSaved;
  undo.refers = seq;
  trail->append(undo, nullptr);  // the record write failed
  EXPECT_TRUE(Replay().matches);
}

TEST_F(AuditReplayTest, ToolRunLogsBothHashesAndStartsTheReplayAfresh) {
  Save(2, [&] { F("NAME").FFieldText = "Robert"; });
  const std::string before = Sha256Hex(ReadBytes(rec));
  df.reset();
  trail.reset();
  ScriptedInteraction yes;
  yes.answers = {mbOK, mbOK};
  ASSERT_EQ(PackDataFile(yes, rec).status, ToolStatus::Done);
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  const Entry& run = entries[2];
  EXPECT_EQ(run.action, action::kTool);
  EXPECT_EQ(run.command, "pack");
  EXPECT_EQ(run.records, 2) << "the two deleted records";
  EXPECT_EQ(run.before, before);
  EXPECT_EQ(run.after, Sha256Hex(ReadBytes(rec)));
  EXPECT_EQ(Chain().fault, ChainFault::None);
  EXPECT_TRUE(Replay().matches) << "records were renumbered, the hash after the run holds";
}

TEST_F(AuditReplayTest, ToolRefusesToRunWhenItsEntryCannotBeWritten) {
  df.reset();
  trail.reset();
  std::string bytes = ReadBytes(path);
  bytes.pop_back();  // cut short
  WriteBytes(path, bytes);
  const std::string data = ReadBytes(rec);
  ScriptedInteraction yes;
  yes.answers = {mbOK, mbOK};
  EXPECT_NE(PackDataFile(yes, rec).status, ToolStatus::Done);
  EXPECT_EQ(ReadBytes(rec), data);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(AuditRecordEntry, EncryptedFieldIsLoggedAsChangedWithoutItsValues) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("c.rec"), password = "secret1";
  {
    auto df = NewDataFileInfo();
    df->RecFileName = rec;
    df->Key = SecretString(password);
    df->FieldList.push_back(MakeField("NAME", ftText, 10, "Name"));
    df->FieldList.push_back(MakeField("SECRET", ftCrypt, 30, "Secret"));
    ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
  }
  ForgetAllPasswords();
  ui.passwords.push_back(password);
  auto df = NewDataFileInfo();
  df->RecFileName = rec;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  df->FieldList[0]->FFieldText = "Ann";
  df->FieldList[1]->FFieldText = "hidden value";
  std::optional<Entry> added = RecordSaveEntry(*df, NewRecord);
  ASSERT_TRUE(added);
  ASSERT_EQ(added->fields.size(), 2u);
  EXPECT_TRUE(added->fields[1].encrypted);
  WriteRecord(ui, *df, NewRecord);

  ReadRecord(ui, *df, 1);
  EXPECT_FALSE(RecordSaveEntry(*df, 1)) << "the same secret, encrypted anew, is no change";
  df->FieldList[1]->FFieldText = "other value";
  std::optional<Entry> changed = RecordSaveEntry(*df, 1);
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->fields.size(), 1u);
  EXPECT_EQ(changed->fields[0].name, "SECRET");
  EXPECT_TRUE(changed->fields[0].encrypted);
  const std::string line = EntryToLine(*changed);
  EXPECT_EQ(line.find("value"), std::string::npos) << line;
  EXPECT_NE(line.find("{\"name\":\"SECRET\",\"encrypted\":true}"), std::string::npos) << line;
}

}  // namespace
}  // namespace quendra::core::audit
