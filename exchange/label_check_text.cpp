/*
 * Builds check file text that carries over the value labels of a data file. The labelled fields
 * are gathered first, then each named set is written once, then each field gets a block that
 * refers to its set or spells it out. SetName and IsNamedSet decide in both later passes, so a
 * field refers only to a set already written.
 */
#include "exchange/label_check_text.h"

#include <set>
#include <vector>

#include "core/values/values.h"

namespace quendra::exchange {
namespace {

constexpr char kLibraryMarker = static_cast<char>(164);  // a set from the label library

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string QuotedIfSpaced(const std::string& s) {
  return s.find(' ') == std::string::npos ? s : "\"" + s + "\"";
}

bool IsNamedSet(const std::string& name) {
  // The prefix test expects the lower-case name that SetName returns.
  return !name.empty() && name.back() != '$' && name.rfind("labels from ", 0) != 0;
}

// Lower case makes two spellings of one set name count as the same set. The marker is looked for
// after trimming, since it must be the last character.
std::string SetName(const core::TeField& f) {
  std::string name = Lower(core::Trim(f.FValueLabel));
  if (!name.empty() && name.back() == kLibraryMarker) name.pop_back();
  return name;
}

// The entries of a set at `indent`, then the indented END.
void AppendEntries(std::string& out, const core::ValueLabelSet& set, const std::string& indent) {
  for (const auto& item : set.items) {
    // An entry starting with "*" goes out unquoted, its value and label joined directly.
    if (!item.value.empty() && item.value[0] == '*')
      out += indent + "  " + item.value + item.label + "\r\n";
    else
      out += indent + "  " + QuotedIfSpaced(item.value) + "  " + QuotedIfSpaced(item.label) + "\r\n";
  }
  out += indent + "END\r\n";
}

}  // namespace

std::string ValueLabelCheckText(const core::TDatafileInfo& df) {
  std::vector<const core::TeField*> labelled;
  for (const auto& f : df.FieldList)
    if (f->Felttype != core::ftQuestion && f->FValueLabelRec && !SetName(*f).empty()) labelled.push_back(f.get());
  if (labelled.empty()) return {};

  std::string out;
  std::set<std::string> written;
  for (const core::TeField* f : labelled) {
    const std::string name = SetName(*f);
    // For fields sharing a set name the first one's entries are written. Inline sets never enter
    // `written`, so a size of 1 below marks the first named set and the header appears once.
    if (!IsNamedSet(name) || !written.insert(name).second) continue;
    if (written.size() == 1) out += "LABELBLOCK\r\n";
    out += "  LABEL " + name + "\r\n";
    AppendEntries(out, *f->FValueLabelRec, "  ");
  }
  if (!written.empty()) out += "END\r\n\r\n";

  for (const core::TeField* f : labelled) {
    const std::string name = SetName(*f);
    out += core::Trim(f->FName) + "\r\n";
    if (IsNamedSet(name)) {
      out += "  COMMENT LEGAL USE " + name + "\r\n";
    } else {
      out += "  COMMENT LEGAL\r\n";
      // The END written here closes the label list; the one below closes the field's block.
      AppendEntries(out, *f->FValueLabelRec, "  ");
    }
    out += "END\r\n\r\n";
  }
  return out;
}

}  // namespace quendra::exchange
