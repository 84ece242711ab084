/*
 * Builds a data file of generated records from a fixed table of fields. The table becomes the
 * field list, the file is created from it, and an index left from an earlier file is removed. A
 * seeded generator then fills the fields record by record, and an appending writer stores them. On
 * request an index with two keys is built once the writer has closed the file.
 */
#include "core/rec/rec_sample.h"

#include <cstdio>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

// splitmix64: small, fast and the same on every platform.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The sum and the products below wrap at 64 bits; the algorithm depends on that, so the type
    // must stay unsigned.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1, so n must be positive. Each call uses up one draw: adding or removing a call
  // shifts the values that follow for the same seed.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

struct SampleField {
  const char* name;
  int type, length, decimals;
};

// The order must match the values list in FillRecord, which is assigned by position.
const SampleField kFields[] = {
    {"ID", ftIdNum, 8, 0},        {"NAME", ftText, 12, 0},       {"CITY", ftUpperText, 10, 0},
    {"SEX", ftBoolean, 1, 0},     {"AGE", ftInteger, 3, 0},      {"WEIGHT", ftFloat, 5, 1},
    {"HEIGHT", ftFloat, 5, 1},    {"BIRTH", ftDateDMY, 10, 0},   {"VISIT", ftDateMDY, 10, 0},
    {"ENTERED", ftDateYMD, 10, 0}, {"SCORE", ftInteger, 4, 0},   {"SMOKER", ftBoolean, 1, 0},
    {"CODE", ftUpperText, 6, 0},  {"NOTE", ftText, 20, 0},       {"SNDX", ftSoundex, 5, 0},
    {"GRP", ftInteger, 2, 0},     {"RATE", ftFloat, 7, 3},       {"CHECKED", ftTodayDMY, 10, 0},
    {"REGION", ftText, 8, 0},     {"CONSENT", ftBoolean, 1, 0},
};

const char* const kNames[] = {"Smith", "Jensen", "Garcia", "Nielsen", "Okafor", "Tanaka", "Rossi", "Martin",
                              "Kowalski", "Haddad", "Silva", "Larsen", "Dubois", "Ivanova", "Chen", "Moreau"};
const char* const kCities[] = {"AARHUS", "LYON", "PORTO", "KRAKOW", "OSAKA", "LAGOS", "TORONTO", "DELHI"};
const char* const kRegions[] = {"North", "South", "East", "West", "Centre"};
const char* const kNotes[] = {"", "", "", "follow-up", "moved", "refused part 2", "second visit", "phone only"};

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The whole part stays below `whole`, and the decimals are padded in front: with three decimals,
// draws of 42 and 7 give 42.007.
std::string Fixed(Generator& g, int whole, int decimals) {
  std::string s = std::to_string(g.Below(whole));
  if (decimals > 0) {
    int scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string d = std::to_string(g.Below(scale));
    s += "." + std::string(static_cast<std::size_t>(decimals) - d.size(), '0') + d;
  }
  return s;
}

// The limits passed to Below for the word tables must equal the table sizes, or entries are left
// out or read past the end.
void FillRecord(Generator& g, std::int64_t id, TDatafileInfo& df) {
  // Days stop at 28, so a drawn date exists in any month and year.
  int y = 1930 + g.Below(90), m = 1 + g.Below(12), d = 1 + g.Below(28);
  int vy = 2000 + g.Below(26), vm = 1 + g.Below(12), vd = 1 + g.Below(28);
  std::string name = std::string(kNames[g.Below(16)]) + std::to_string(g.Below(100));
  // VISIT, ENTERED and CHECKED share one date in three layouts: 5 March 2010 gives 03/05/2010,
  // 2010/03/05 and 05/03/2010. CHECKED keeps it because WriteNextRecord does not replace today
  // fields, so the output does not depend on the day it is made.
  const std::string values[] = {
      std::to_string(id),
      name,
      kCities[g.Below(8)],
      g.Chance(50) ? "Y" : "N",
      g.Chance(3) ? "" : std::to_string(g.Below(100)),
      Fixed(g, 150, 1),
      Fixed(g, 210, 1),
      Two(d) + "/" + Two(m) + "/" + std::to_string(y),
      Two(vm) + "/" + Two(vd) + "/" + std::to_string(vy),
      std::to_string(vy) + "/" + Two(vm) + "/" + Two(vd),
      std::to_string(g.Below(10000)),
      g.Chance(20) ? "Y" : "N",
      std::string(1, static_cast<char>('A' + g.Below(26))) + std::to_string(g.Below(100000)),
      kNotes[g.Below(8)],
      Soundex(name),
      std::to_string(g.Below(20)),
      Fixed(g, 100, 3),
      Two(vd) + "/" + Two(vm) + "/" + std::to_string(vy),
      kRegions[g.Below(5)],
      g.Chance(90) ? "1" : "0",
  };
  std::size_t i = 0;
  for (auto& f : df.FieldList) f->FFieldText = values[i++];
}

// Removes the index of a data file that is being replaced: its key slots
// describe the old records. Files copied from Windows may spell it in
// another letter case.
void RemoveOldIndex(const std::string& recFile) {
  // A dot counts as the start of an extension if it comes after the last slash: data/a.rec gives
  // data/a.eix, but data.v1/a gives data.v1/a.eix.
  std::size_t slash = recFile.find_last_of('/');
  std::size_t dot = recFile.find_last_of('.');
  std::string name = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? recFile.substr(0, dot) + ".eix"
                         : recFile + ".eix";
  // The result is ignored because having no old index is normal. Removing the exact name first
  // lets the search below turn up another spelling.
  std::remove(name.c_str());
  std::string folder = slash == std::string::npos ? "." : recFile.substr(0, slash);
  std::string other =
      FindFileIgnoringCase(folder, slash == std::string::npos ? name : name.substr(slash + 1));
  if (!other.empty()) std::remove(other.c_str());
}

}  // namespace

bool WriteSampleDataFile(Interaction& ui, const std::string& path, const SampleOptions& options) {
  auto df = NewDataFileInfo();
  if (!df) return false;
  df->RecFileName = path;
  df->FileLabel = "Synthetic sample";
  int line = 1;
  for (const SampleField& s : kFields) {
    auto f = std::make_unique<TeField>();
    f->FName = s.name;
    f->Felttype = static_cast<std::uint8_t>(s.type);
    f->FLength = static_cast<std::uint8_t>(s.length);
    f->FNumDecimals = static_cast<std::uint8_t>(s.decimals);
    f->FQuestion = f->FOriginalQuest = std::string(s.name) + " ";
    f->FQuestX = 1;
    f->FQuestY = line;
    f->FFieldX = 12;
    f->FFieldY = line++;
    df->FieldList.push_back(std::move(f));
  }
  // Any other result ends here, before an existing index is touched.
  if (CreateDataFile(ui, *df) != CreateResult::Created) return false;
  RemoveOldIndex(path);
  {
    // The writer lives in this block so that the file is closed before BuildIndex works on it.
    auto out = RecWriter::Append(*df);
    if (!out) {
      ErrorMsg(ui, "Cannot write " + path);
      return false;
    }
    Generator g(options.seed);
    try {
      for (std::int64_t r = 1; r <= options.records; ++r) {
        FillRecord(g, r, *df);
        df->CurRecDeleted = g.Chance(1);
        WriteNextRecord(*df, *out);
      }
      // Writes out the last buffer while errors can still be reported; the destructor would
      // swallow them.
      out->Close();
    } catch (const CoreError& e) {
      ErrorMsg(ui, e.what());
      return false;
    }
  }
  if (!options.keys) return true;
  // Keys count from 1 while IndexFields holds positions in FieldList from 0, so key 1 is ID and
  // key 2 is NAME.
  df->IndexCount = 2;
  df->IndexFields[1] = 0;
  df->IndexIsUnique[1] = true;
  df->IndexFields[2] = 1;
  return BuildIndex(ui, *df);
}

}  // namespace quendra::core
