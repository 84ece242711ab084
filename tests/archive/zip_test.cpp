// Packing and unpacking with libzip: what is collected, round trips, safety
// against hostile entries and links, overwrite choices, cancel and failures.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "archive_test_util.h"

namespace quendra::archive {
namespace {

namespace fs = std::filesystem;
using testing::Fixture;
using testing::Pattern;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Keeps the order of the list, so comparing the result with a fixed vector checks both which files
// were collected and the order they are packed in.
std::vector<std::string> Names(const std::vector<ZipInput>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.entryName);
  return names;
}

// Makes exactly seven files. Their extensions differ in kind and letter case, one has none, they
// lie on three folder levels, and one is 200000 bytes long. Tests count on the number seven and on
// these names, so a file added here changes the expected lists and counts below.
void MakeStudy(const ScratchDir& dir) {
  WriteBytes(dir / "study/a.rec", "rec\r\n");
  WriteBytes(dir / "study/A.QES", "qes\r\n");
  WriteBytes(dir / "study/notes.txt", "txt");
  WriteBytes(dir / "study/noext", "none");
  WriteBytes(dir / "study/sub/b.chk", "chk");
  WriteBytes(dir / "study/sub/deep/c.log", Pattern(200000));
  WriteBytes(dir / "study/sub/deep/d.doc", "doc");
}

TEST(CollectFiles, FollowsTheChoicesOfTheWindow) {
  ScratchDir dir;
  MakeStudy(dir);
  ::mkfifo((dir / "study/pipe.rec").c_str(), 0644);  // would block a reader
  // The link leads back to the scratch folder that holds study, so a collector that followed it
  // would go round in circles. Neither the link nor the pipe is in the expected lists.
  fs::create_directory_symlink(dir.path(), dir.path() / "study/loop");
  const std::string root = dir / "study";
  using V = std::vector<std::string>;
  // The order is by byte value: "A.QES" comes before "a.rec" because capitals sort first, and
  // "noext" before "notes.txt" because e sorts before t. Names are relative to the root and use
  // forward slashes.
  EXPECT_EQ(
      Names(CollectFiles(root, ArchiveSource::Folder, true)),
      (V{"A.QES", "a.rec", "noext", "notes.txt", "sub/b.chk", "sub/deep/c.log", "sub/deep/d.doc"}));
  EXPECT_EQ(Names(CollectFiles(root, ArchiveSource::Folder, false)),
            (V{"A.QES", "a.rec", "noext", "notes.txt"}));
  // The extension decides here, in any letter case: .QES passes while .txt, .doc and the name
  // without extension drop out. The pipe has a fitting extension and is still left out.
  EXPECT_EQ(Names(CollectFiles(root, ArchiveSource::ProgramFiles, true)),
            (V{"A.QES", "a.rec", "sub/b.chk", "sub/deep/c.log"}));
  // A single file is packed under its bare name, without the folders that lead to it.
  EXPECT_EQ(Names(CollectFiles(dir / "study/sub/b.chk", ArchiveSource::SingleFile, true)),
            (V{"b.chk"}));
  // The archive being written inside the folder is not packed into itself.
  EXPECT_EQ(Names(CollectFiles(root, ArchiveSource::Folder, false, dir / "study/notes.txt")),
            (V{"A.QES", "a.rec", "noext"}));
}

TEST(Zip, RoundTripKeepsEveryByteAndFolder) {
  ScratchDir dir;
  MakeStudy(dir);
  const auto files = CollectFiles(dir / "study", ArchiveSource::Folder, true);
  std::vector<int> percents;
  ZipCallbacks callbacks;
  // Every reported percentage is kept. The checks below let a value repeat but never fall, and the
  // last one must be 100.
  callbacks.progress = [&](int p) { percents.push_back(p); };
  ASSERT_EQ(WriteZip(dir / "out.zip", files, callbacks).status, ZipStatus::Done);
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);

  fs::create_directory(dir.path() / "back");
  const UnzipResult r = ExtractZip(dir / "out.zip", dir / "back", false, {});
  ASSERT_EQ(r.status, ZipStatus::Done) << r.error;
  // Counts files only; the folders sub and sub/deep do not add to the seven.
  EXPECT_EQ(r.filesWritten, 7);
  for (const auto& f : files)
    EXPECT_EQ(ReadBytes(dir / ("back/" + f.entryName)), ReadBytes(f.path)) << f.entryName;
  // Only our files: no work files left in the folders.
  int count = 0;
  // The walk also goes into subfolders, so a work file left beside any restored file would raise
  // the count above seven.
  for (auto& e : fs::recursive_directory_iterator(dir.path() / "back"))
    count += e.is_regular_file();
  EXPECT_EQ(count, 7);
}

TEST(Zip, NoFilesIsAFailureAndWritesNothing) {
  ScratchDir dir;
  // An empty list must not give an empty archive: the call reports an error text and creates no
  // file.
  const ZipWriteResult r = WriteZip(dir / "out.zip", {}, {});
  EXPECT_EQ(r.status, ZipStatus::Failed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(fs::exists(dir / "out.zip"));
}

TEST(Zip, CancelLeavesAnExistingArchiveAsItWas) {
  ScratchDir dir;
  MakeStudy(dir);
  WriteBytes(dir / "out.zip", "old archive");
  ZipCallbacks callbacks;
  // Answers yes from the first time it is asked, so the run can never reach the point of replacing
  // out.zip.
  callbacks.cancelled = [] { return true; };
  const auto files = CollectFiles(dir / "study", ArchiveSource::Folder, true);
  EXPECT_EQ(WriteZip(dir / "out.zip", files, callbacks).status, ZipStatus::Cancelled);
  EXPECT_EQ(ReadBytes(dir / "out.zip"), "old archive");
  // Counts the direct entries of the scratch folder. A third entry would be a half-written work
  // file left behind by the cancelled run.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // study, out.zip
}

TEST(Zip, AnUnreadableSourceFailsWithoutTouchingTheOutput) {
  ScratchDir dir;
  WriteBytes(dir / "out.zip", "old archive");
  // gone.rec was never made, so the source cannot be read. The old archive must survive, which
  // means the output may only be replaced once all sources have been packed.
  const ZipWriteResult r = WriteZip(dir / "out.zip", {{dir / "gone.rec", "gone.rec"}}, {});
  EXPECT_EQ(r.status, ZipStatus::Failed);
  EXPECT_EQ(ReadBytes(dir / "out.zip"), "old archive");
}

// One stored entry name and the path parts it must be split into. Since an empty list means
// refused, the empty name also belongs to the refused ones.
struct EntryCase {
  const char* name;
  std::vector<std::string> parts;  // empty: refused
};

TEST(SafeEntryPath, RefusesNamesThatLeadOutside) {
  // Both slashes separate parts, and "." and empty parts are dropped, so "./sub//a.txt" gives sub
  // and a.txt. Dots inside a longer name are harmless, as in "..a". A part that is exactly ".."
  // refuses the whole name, even in "sub/..", which would only lead back to the target. Names with
  // a leading slash or a drive letter are refused too.
  const EntryCase cases[] = {
      {"a.txt", {"a.txt"}},
      {"sub/a.txt", {"sub", "a.txt"}},
      {"sub\\a.txt", {"sub", "a.txt"}},
      {"./sub//a.txt", {"sub", "a.txt"}},
      {"sub/", {"sub"}},
      {"..a/b..", {"..a", "b.."}},
      {"../a.txt", {}},
      {"sub/../../a.txt", {}},
      {"sub/..", {}},
      {"..\\a.txt", {}},
      {"/etc/passwd", {}},
      {"\\etc\\passwd", {}},
      {"C:/a.txt", {}},
      {"c:a.txt", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeEntryPath(c.name), c.parts) << c.name;
}

TEST(Unzip, HostileEntriesStayInsideTheTarget) {
  ScratchDir dir;
  // The target lies three levels deep so that entries climbing out of it would still land in the
  // scratch folder, where the walk below finds them. For example, "sub/../../up.txt" would end up
  // in a/b.
  const std::string target = dir / "a/b/target";
  fs::create_directories(target);
  const UnzipResult r = ExtractZip(Fixture("hostile.zip"), target, false, {});
  // Refused entries do not fail the run; they are listed in skipped and the rest is restored.
  ASSERT_EQ(r.status, ZipStatus::Done) << r.error;
  EXPECT_EQ(ReadBytes(target + "/ok.txt"), "fine\r\n");
  EXPECT_EQ(ReadBytes(target + "/sub/inner.txt"), "inner\r\n");
  EXPECT_EQ(ReadBytes(target + "/dot/ok2.txt"), "dot\r\n");
  // The link entry is not made; the file "through" it lands in a real folder.
  EXPECT_FALSE(fs::is_symlink(target + "/link"));
  EXPECT_EQ(ReadBytes(target + "/link/through.txt"), "through\r\n");
  // The names are reported as the archive stores them, backslash included, and in a fixed order.
  EXPECT_EQ(r.skipped,
            (std::vector<std::string>{"../outside.txt", "sub/../../up.txt", "/tmp/absolute.txt",
                                      "C:/drive.txt", "..\\back.txt", "link"}));
  // Nothing anywhere above the target.
  int outside = 0;
  // rfind with position 0 can only match at the start, so this is a test for the prefix: any other
  // result means the file lies outside the target.
  for (auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file() && e.path().string().rfind(target, 0) != 0) ++outside;
  EXPECT_EQ(outside, 0);
  // This path is outside the scratch folder, so the walk above could not see it.
  EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
}

TEST(Unzip, NeverWritesThroughALinkAlreadyInTheTarget) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "target");
  fs::create_directories(dir.path() / "elsewhere");
  WriteBytes(dir / "elsewhere/ok.txt", "mine");
  // target/sub leads elsewhere; target/ok.txt is a link to a file elsewhere.
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "target/sub");
  // The two links test different places: sub is a folder on the way to an entry, ok.txt is the
  // entry's own place. The first makes the entry skipped, the second is replaced by a real file.
  fs::create_symlink(dir.path() / "elsewhere/ok.txt", dir.path() / "target/ok.txt");
  // Replacing is switched on, so the choice to keep existing files cannot be what protects the
  // linked file.
  const UnzipResult r = ExtractZip(Fixture("hostile.zip"), dir / "target", true, {});
  ASSERT_EQ(r.status, ZipStatus::Done) << r.error;
  EXPECT_EQ(ReadBytes(dir / "elsewhere/ok.txt"), "mine");
  EXPECT_FALSE(fs::exists(dir / "elsewhere/inner.txt"));
  EXPECT_NE(std::find(r.skipped.begin(), r.skipped.end(), "sub/inner.txt"), r.skipped.end());
  // The replaced link is now a plain file with the archive's bytes.
  EXPECT_FALSE(fs::is_symlink(dir / "target/ok.txt"));
  EXPECT_EQ(ReadBytes(dir / "target/ok.txt"), "fine\r\n");
}

TEST(Unzip, ExistingFilesAreKeptUnlessReplacing) {
  ScratchDir dir;
  MakeStudy(dir);
  ASSERT_EQ(WriteZip(dir / "out.zip", CollectFiles(dir / "study", ArchiveSource::Folder, true), {})
                .status,
            ZipStatus::Done);
  WriteBytes(dir / "back/a.rec", "edited");
  WriteBytes(dir / "back/sub/b.chk", "edited");
  // Leaves the owner nothing but the right to read. The second run must still be able to replace
  // this file.
  fs::permissions(dir / "back/sub/b.chk", fs::perms::owner_read);  // read-only

  // Kept files are listed but do not stop the run: notes.txt, which was not there yet, is still
  // written.
  UnzipResult kept = ExtractZip(dir / "out.zip", dir / "back", false, {});
  ASSERT_EQ(kept.status, ZipStatus::Done);
  EXPECT_EQ(kept.kept, (std::vector<std::string>{"a.rec", "sub/b.chk"}));
  EXPECT_EQ(ReadBytes(dir / "back/a.rec"), "edited");
  EXPECT_EQ(ReadBytes(dir / "back/notes.txt"), "txt");

  // By now all seven files exist, so every one of them goes through the replacing path and none
  // may be reported as kept.
  UnzipResult replaced = ExtractZip(dir / "out.zip", dir / "back", true, {});
  ASSERT_EQ(replaced.status, ZipStatus::Done) << replaced.error;
  EXPECT_TRUE(replaced.kept.empty());
  EXPECT_EQ(ReadBytes(dir / "back/a.rec"), "rec\r\n");
  EXPECT_EQ(ReadBytes(dir / "back/sub/b.chk"), "chk");
}

TEST(Unzip, DamagedOrCancelledRunLeavesNoHalfFile) {
  ScratchDir dir;
  WriteBytes(dir / "src/big.log", Pattern(300000));
  ASSERT_EQ(
      WriteZip(dir / "out.zip", CollectFiles(dir / "src", ArchiveSource::Folder, true), {}).status,
      ZipStatus::Done);
  // Flip a byte in the middle of the compressed data: the check sum fails.
  std::string bytes = ReadBytes(dir / "out.zip");
  // XOR with a value other than zero always changes the byte, so the damage is certain whatever
  // the byte was.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
  WriteBytes(dir / "bad.zip", bytes);
  fs::create_directory(dir.path() / "t1");
  const UnzipResult bad = ExtractZip(dir / "bad.zip", dir / "t1", false, {});
  EXPECT_EQ(bad.status, ZipStatus::Failed);
  EXPECT_FALSE(bad.error.empty());
  // The folder must be quite empty: neither big.log nor a work file may remain after the failure.
  EXPECT_TRUE(fs::is_empty(dir.path() / "t1"));

  fs::create_directory(dir.path() / "t2");
  int calls = 0;
  ZipCallbacks callbacks;
  // Says no twice and yes from the third call on, so the cancel arrives while the run is under way
  // and not before it starts.
  callbacks.cancelled = [&] { return ++calls > 2; };
  EXPECT_EQ(ExtractZip(dir / "out.zip", dir / "t2", false, callbacks).status, ZipStatus::Cancelled);
  EXPECT_TRUE(fs::is_empty(dir.path() / "t2"));

  WriteBytes(dir / "not.zip", "this is no zip archive at all");
  EXPECT_EQ(ExtractZip(dir / "not.zip", dir / "t2", false, {}).status, ZipStatus::Failed);
}

// Damaged archives (every seventh byte of the hostile fixture flipped in turn) fail
// or restore cleanly, under the sanitizers, and never write outside the target.
TEST(Unzip, DamagedArchivesNeverCrashOrEscape) {
  ScratchDir dir;
  const std::string original = ReadBytes(Fixture("hostile.zip"));
  const std::string target = dir / "t/inner";
  // Steps of seven move the flipped bit as well: offset 0 flips bit 0, offset 7 bit 7, offset 14
  // bit 6. After eight steps each bit position has had its turn. Exactly one bit differs from the
  // original in each round.
  for (std::size_t i = 0; i < original.size(); i += 7) {
    std::string bytes = original;
    bytes[i] = static_cast<char>(bytes[i] ^ (0x01 << (i % 8)));
    WriteBytes(dir / "damaged.zip", bytes);
    // Starts each round with an empty target; files of the round before would otherwise be kept
    // and hide what this archive does.
    fs::remove_all(dir / "t");
    fs::create_directories(target);
    const UnzipResult r = ExtractZip(dir / "damaged.zip", target, false, {});
    // Either outcome is fine, but a run that is not done must say why. The offset is printed to
    // find the byte again.
    EXPECT_TRUE(r.status == ZipStatus::Done || !r.error.empty()) << i;
    for (auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!e.is_directory() && e.path() != fs::path(dir / "damaged.zip")) {
        // The slash after the target matters: without it a sibling such as "inner2" would pass as
        // inside.
        ASSERT_EQ(e.path().string().rfind(target + "/", 0), 0u) << "byte " << i << ": " << e.path();
      }
    }
  }
}

}  // namespace
}  // namespace quendra::archive
