#pragma once
// Process-wide state of the check language: global defined variables, the
// registry of related files, the missing-value propagation switch and the
// counter that names inline COMMENT LEGAL sets. Everything except the counter
// is reset when the last data file that carries check data is closed.

#include <memory>
#include <string>
#include <vector>

#include "checks/check_cmd.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

// Global defined variables (DEFINE ... GLOBAL), in definition order.
std::vector<std::shared_ptr<TDefVar>>& GlobalVars();
TDefVar* FindGlobalVar(const std::string& name);

// The relation registry: full paths of related files and the data file that
// declared each. Paths are compared ignoring letter case.
struct RelationEntry {
  std::string Path;
  const core::TDatafileInfo* Declarer = nullptr;  // null once that data file is closed
};
std::vector<RelationEntry>& RelationRegistry();
// Index of `path` in the registry: appended when absent, else its declarer is replaced.
int RegisterRelation(const std::string& path, const core::TDatafileInfo* declarer);

// Missing-value propagation of expressions; IGNOREMISSING switches it off.
bool MissingPropagation();
void SetMissingPropagation(bool on);

// Next number for naming an inline COMMENT LEGAL set in a command block (1, 2, ...).
int NextComLegalNumber();

// The revise mode that LoadCheckFile uses (set by the check editor while it revises).
bool ProcessReviseMode();
void SetProcessReviseMode(bool on);

// Frees the global variables and the registry and switches propagation on.
void ResetProcessCheckState();

}  // namespace quendra::checks
