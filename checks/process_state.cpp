/*
 * Keeps the check language's process-wide state in one object reached through State(), and creates
 * and searches the check data of single data files. CheckFileData objects count themselves on
 * construction and destruction; when the count falls to zero, the globals and relations are
 * dropped. Callers get raw pointers to variables owned by the shared pointers in these lists.
 */
#include "checks/process_state.h"

#include "checks/check_file_data.h"
#include "core/values/values.h"

namespace quendra::checks {
namespace {

struct ProcessState {
  std::vector<std::shared_ptr<TDefVar>> globals;
  std::vector<RelationEntry> registry;
  bool propagation = true;
  int comLegalCounter = 0;
  bool reviseMode = false;
  int liveCheckData = 0;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

}  // namespace

std::vector<std::shared_ptr<TDefVar>>& GlobalVars() { return State().globals; }

TDefVar* FindGlobalVar(const std::string& name) {
  std::string wanted = core::UpperCase(core::Trim(name));
  for (auto& v : State().globals)
    if (core::UpperCase(core::Trim(v->FName)) == wanted) return v.get();
  return nullptr;
}

std::vector<RelationEntry>& RelationRegistry() { return State().registry; }

// Only the declarer of a known path is replaced; the first spelling stays. In an empty registry,
// "c:\a.rec" and then "C:\A.REC" both give index 0.
int RegisterRelation(const std::string& path, const core::TDatafileInfo* declarer) {
  auto& reg = State().registry;
  std::string wanted = core::UpperCase(path);
  for (std::size_t i = 0; i < reg.size(); ++i) {
    if (core::UpperCase(reg[i].Path) == wanted) {
      reg[i].Declarer = declarer;
      return static_cast<int>(i);
    }
  }
  reg.push_back({path, declarer});
  return static_cast<int>(reg.size()) - 1;
}

bool MissingPropagation() { return State().propagation; }
void SetMissingPropagation(bool on) { State().propagation = on; }

int NextComLegalNumber() { return ++State().comLegalCounter; }

bool ProcessReviseMode() { return State().reviseMode; }
void SetProcessReviseMode(bool on) { State().reviseMode = on; }

void ResetProcessCheckState() {
  State().globals.clear();
  State().registry.clear();
  State().propagation = true;
}

// Global variables and relations only exist through check data, so they are
// dropped together with the last data file that has any.
CheckFileData::CheckFileData() { ++State().liveCheckData; }

// Entries keep their place with a null declarer instead of being erased, so indexes from
// RegisterRelation still fit while other check data lives.
CheckFileData::~CheckFileData() {
  for (auto& entry : State().registry)
    if (entry.Declarer == Owner) entry.Declarer = nullptr;
  if (--State().liveCheckData == 0) ResetProcessCheckState();
}

CheckFileData& EnsureCheckData(core::TDatafileInfo& df) {
  if (!df.CheckData) {
    df.CheckData = std::make_shared<CheckFileData>();
    df.CheckData->Owner = &df;
  }
  return *df.CheckData;
}

// A data file's own variable hides a global one of the same name. A blank name gives null before
// either list is searched.
TDefVar* GetDefVar(const core::TDatafileInfo& df, const std::string& name) {
  std::string wanted = core::UpperCase(core::Trim(name));
  if (wanted.empty()) return nullptr;
  if (df.CheckData)
    for (auto& v : df.CheckData->DefinedVars)
      if (core::UpperCase(core::Trim(v->FName)) == wanted) return v.get();
  return FindGlobalVar(name);
}

}  // namespace quendra::checks
