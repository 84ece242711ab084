// quendra-cli merge A B C --key F: each record of A joined with B's record of the same key.

#include "cli/command.h"
#include "cli/options.h"
#include "exchange/append_merge/append_merge.h"

namespace quendra::cli {

// Prepares a merge of two data files by key fields. RunMerge fills in the part of the request that
// only a merge has, the keys and the rules for records and common fields, and RunAppendMerge does
// the rest. The parsed arguments go along with the request because neither the file names nor
// --label are read here.
int RunAppendMerge(const char* command, const ParsedArgs& p, exchange::AppendMergeRequest& request);

namespace {

int RunMerge(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--all-records"}, {"--key", "--common-from", "--label"});
  if (!p.error.empty()) return UsageError("merge", p.error);
  exchange::AppendMergeRequest request;
  request.merge = true;
  request.mergeAllRecords = p.has("--all-records");
  // Goes through all options because --key may be repeated. The fields are appended in the order
  // of p.options.
  for (const auto& [name, value] : p.options) {
    if (name != "--key") continue;
    auto field = ArgumentText("merge", "--key", value);
    if (!field) return kExitFailure;
    request.keyFields.push_back(*field);
  }
  if (request.keyFields.empty()) return UsageError("merge", "give one to three key fields with --key");
  // Counted after the loop, so a fourth --key refuses the whole command and is not silently
  // dropped.
  if (request.keyFields.size() > 3) return UsageError("merge", "A maximum of three key fields can be selected");
  // Without the option commonFromB keeps the value a new request has.
  if (auto c = p.value("--common-from")) {
    if (*c == "a") request.commonFromB = false;
    else if (*c == "b") request.commonFromB = true;
    else return UsageError("merge", "--common-from is a or b");
  }
  return RunAppendMerge("merge", p, request);
}

REGISTER_COMMAND(Command{
    "merge", "merge A B C --key F [--key F ...] [--all-records] [--common-from a|b] [--label TEXT]",
    "join the records of data files A and B by key fields into C",
    "  A, B               the data files; keys must be unique in each (deleted records\n"
    "                     take no part); their check files' value labels go to C.chk\n"
    "  C                  the new data file: A's fields, then those only B has. An existing\n"
    "                     C is replaced only with --yes, once C is complete.\n"
    "  --key F            a key field (one to three), present in A and B\n"
    "  --all-records      also B's records without partner in A, at the end\n"
    "  --common-from a|b  the file whose values fill the common non-key fields (default a);\n"
    "                     a record without partner keeps its own file's values\n"
    "  --label TEXT       C's data file label (else none)\n"
    "  Exit status: 0 done, 2 failure (duplicate keys, files not different, ...).\n",
    RunMerge});

}  // namespace
}  // namespace quendra::cli
