/*
 * Maps command kinds to keywords and back through one table, and frees nested command lists.
 */
#include "checks/check_cmd.h"

#include <array>

#include "core/values/values.h"

namespace quendra::checks {
namespace {

// The order must follow the numbers of TCheckCmdKind. The lookup stops after the first 23 entries,
// so LET, at position 23, gives -1.
constexpr std::array<const char*, 26> kKeywords{
    "IF",     "HELP",          "HIDE",      "UNHIDE",  "CLEAR",  "GOTO",         "COMMENT",
    "EXIT",   "DEFINE",        "AUTOSAVE",  "CONFIRM", "TYPE",   "RELATE",       "IGNOREMISSING",
    "WRITENOTE", "BACKUP",     "BEEP",      "LOAD",    "EXECUTE", "COLOR",       "MISSINGVALUE",
    "QUIT",   "COPYTOCLIPBOARD", "LET",     "dummy",   "leavefield",
};

}  // namespace

std::string CommandKeyword(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kKeywords.size())) return {};
  return kKeywords[static_cast<std::size_t>(kind)];
}

int FindCommandKeyword(const std::string& word) {
  // Only the word is folded, so a table entry can be found only if it is in upper case.
  std::string upper = core::UpperCase(word);
  for (int i = 0; i < kCommandKeywordCount; ++i)
    if (upper == kKeywords[static_cast<std::size_t>(i)]) return i;
  return -1;
}

// Nested IF lists are taken apart level by level so that a deeply nested
// list does not recurse once per level while it is freed.
CommandList::~CommandList() {
  std::vector<std::unique_ptr<CommandList>> pending;
  auto collect = [&pending](std::vector<TCheckCmd>& items) {
    for (auto& cmd : items) {
      if (cmd.ThenCmds) pending.push_back(std::move(cmd.ThenCmds));
      if (cmd.ElseCmds) pending.push_back(std::move(cmd.ElseCmds));
    }
  };
  collect(Items);
  while (!pending.empty()) {
    // By the end of each turn this list has had its nested lists moved out, so its destructor
    // finds nothing to collect and the depth does not grow.
    std::unique_ptr<CommandList> list = std::move(pending.back());
    pending.pop_back();
    collect(list->Items);
  }
}

}  // namespace quendra::checks
