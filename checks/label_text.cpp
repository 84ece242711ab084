/*
 * Turns a value label set into editable text, parses the edited text and puts the result into the
 * data file's list of sets. StartLabelEdit builds the text, CheckLabelText parses it into a
 * LabelEdit without changing the data file, and ApplyLabelEdit moves the entries into a new or
 * existing set. The text of an inline set holds no name, so the fieldBlock flag and the name from
 * the start must be carried along to the later two calls.
 */
#include "checks/label_text.h"

#include "checks/check_writer.h"
#include "checks/parser.h"
#include "checks/reader_util.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks {

using namespace detail;

namespace {

// lowerName must already be in lower case, marker included, since only the stored name is lowered
// here. The result shares ownership with df, so changing its items changes the set in place.
std::shared_ptr<core::ValueLabelSet> FindSet(core::TDatafileInfo& df, const std::string& lowerName) {
  for (auto& set : df.ValueLabels)
    if (set && Lower(set->name) == lowerName) return set;
  return nullptr;
}

bool HasSet(const core::TDatafileInfo& df, const std::string& lowerName) {
  for (const auto& set : df.ValueLabels)
    if (set && Lower(set->name) == lowerName) return true;
  return false;
}

LabelEdit Refused(core::Interaction& ui, int textNumber) {
  core::ErrorMsg(ui, core::GetText(textNumber));
  return {LabelOutcome::Refused, {}, {}};
}

void UseSet(core::TeField& field, const std::shared_ptr<core::ValueLabelSet>& set, const std::string& name) {
  field.FValueLabel = Cut(name, 40);
  field.FValueLabelRec = set;
}

}  // namespace

LabelEditorStart StartLabelEdit(const core::TDatafileInfo& df, const std::string& entry, const core::TeField& field) {
  LabelEditorStart start;
  std::string name = Cut(entry, 40);
  if (!name.empty()) {
    if (name.back() == kLibraryMarker) {
      name.pop_back();
    } else if (name.back() == '$') {
      name.pop_back();
      start.fieldBlock = true;
    }
    start.name = name;
    // The lookup uses the entry with its marker, because stored names carry it too; name has lost
    // it by now.
    const core::ValueLabelSet* set = nullptr;
    for (const auto& s : df.ValueLabels)
      if (s && Lower(s->name) == Lower(entry)) set = s.get();
    std::vector<std::string> lines;
    if (set) WriteLabelBlock(*set, 0, lines);
    else lines = {"LABEL " + name, "END"};
    if (start.fieldBlock) lines[0] = "COMMENT LEGAL";
    start.text = JoinLines(lines);
    start.text.resize(start.text.size() - 2);
    return start;
  }
  start.name = Cut(core::GetText(20852) + "_" + core::Trim(field.FName), 40);
  start.text = "LABEL " + start.name + "\r\n  \r\nEND";
  start.caretAtEnd = true;
  return start;
}

LabelEdit CheckLabelText(core::Interaction& ui, const core::TDatafileInfo& df, const std::string& text,
                         bool fieldBlock) {
  TParser parser(SplitLines(text));
  LabelEdit edit;
  const std::string first = Lower(parser.NextToken(tokAny));
  if (first != (fieldBlock ? "comment" : "label")) return Refused(ui, fieldBlock ? 22502 : 22500);
  // tokLine stops at the end of the line, so a bare LABEL gives an empty name and 22508 instead of
  // taking the first value as the name.
  std::string name = Lower(core::Trim(parser.NextToken(tokLine)));
  if (fieldBlock) {
    if (name != "legal") return Refused(ui, 22502);
    edit.outcome = LabelOutcome::ReplaceInline;
  } else {
    if (name.empty()) return Refused(ui, 22508);
    // An own set is tried first, so where an own and a library set share a name, the own one is
    // replaced.
    if (HasSet(df, name)) {
      edit.outcome = LabelOutcome::ReplaceOwn;
      edit.keptName = name;
    } else if (HasSet(df, name + kLibraryMarker)) {
      edit.outcome = LabelOutcome::ReplaceLibrary;
      edit.keptName = name + kLibraryMarker;
    } else {
      edit.outcome = LabelOutcome::NewSet;
      edit.keptName = name;
    }
    // The marker stays on a library name even where the name is cut.
    bool marked = edit.keptName.back() == kLibraryMarker;
    edit.keptName = Cut(marked ? edit.keptName.substr(0, edit.keptName.size() - 1) : edit.keptName, 20) +
                    (marked ? std::string(1, kLibraryMarker) : std::string());
  }
  parser.RestOfLine();
  while (true) {
    std::string value = core::Trim(parser.NextToken(tokAny));
    // NextToken returns an empty token at the end of the text, so a block without END stops here.
    if (value.empty()) return Refused(ui, 22504);
    if (core::UpperCase(value) == "END") break;
    if (value[0] == '*') {
      // An entry takes 30 characters in its first part and 80 in its second, hence the limit of
      // 110. A comment of 45 characters is stored as 30 and 15.
      std::string line = core::Trim(parser.PeekLine());
      if (line.size() > 110) return Refused(ui, 22874);
      edit.entries.push_back({line.substr(0, 30), line.size() > 30 ? line.substr(30, 80) : ""});
      continue;
    }
    // A single token is the label: 1 Very good gives Very, and RestOfLine drops the remainder, so
    // a label of several words needs quotes. tokLine keeps a value without a label from taking one
    // from the next line.
    std::string label = core::Trim(parser.NextToken(tokLine));
    parser.RestOfLine();
    if (label.empty()) return Refused(ui, 22506);
    edit.entries.push_back({Cut(value, 14), WithoutQuotes(Cut(label, 32))});
  }
  // Asked only after the whole text has parsed, so the user never confirms an edit that is then
  // refused. An inline set is replaced without a question.
  if (edit.outcome == LabelOutcome::ReplaceOwn || edit.outcome == LabelOutcome::ReplaceLibrary) {
    std::string shown = edit.keptName;
    if (shown.back() == kLibraryMarker) shown.pop_back();
    int number = edit.outcome == LabelOutcome::ReplaceOwn ? 22510 : 22512;
    if (core::WarningDlg(ui, core::Format(core::GetText(number), {core::UpperCase(shown)})) != core::mbOK)
      return {LabelOutcome::Refused, {}, {}};
  }
  return edit;
}

// Stops at the first value that fails and leaves error untouched when all pass. Width is tested
// first: with FLength 2 the value 100 gives 22852, whatever the field type.
bool LabelSetFitsField(const core::ValueLabelSet& set, const core::TeField& field, std::string& error) {
  for (const auto& item : set.items) {
    if (!item.value.empty() && item.value[0] == '*') continue;
    if (item.value.size() > field.FLength) {
      error = core::GetText(22852);
      return false;
    }
    if (!core::IsCompliant(item.value, field.Felttype)) {
      error = core::GetText(22710);
      return false;
    }
  }
  return true;
}

// The set is stored before its fit is tested, so a set that does not fit stays in df and its name
// is still returned; only UseSet is skipped. An empty name comes back when there was nothing to
// apply or the set was not found.
std::string ApplyLabelEdit(core::Interaction& ui, core::TDatafileInfo& df, core::TeField& field, LabelEdit edit,
                           const std::string& inlineName) {
  std::shared_ptr<core::ValueLabelSet> set;
  std::string name;
  switch (edit.outcome) {
    case LabelOutcome::Unchanged:
    case LabelOutcome::Refused: return {};
    case LabelOutcome::NewSet:
      set = std::make_shared<core::ValueLabelSet>();
      set->name = edit.keptName;
      set->items = std::move(edit.entries);
      df.ValueLabels.push_back(set);
      name = set->name;
      break;
    case LabelOutcome::ReplaceOwn:
      set = FindSet(df, edit.keptName);
      if (!set) return {};
      // The items are replaced inside the shared set, so fields that already point to it get the
      // new entries without being linked again.
      set->items = std::move(edit.entries);
      name = set->name;
      break;
    case LabelOutcome::ReplaceLibrary: {
      // The library set becomes the data file's own, written with the checks.
      set = FindSet(df, Lower(edit.keptName));
      if (!set) return {};
      // The old name is saved before pop_back shortens it, because the loop needs it to find
      // fields that still use the marked name.
      std::string marked = set->name;
      set->items = std::move(edit.entries);
      set->name.pop_back();
      for (auto& f : df.FieldList)
        if (Lower(core::Trim(f->FValueLabel)) == Lower(marked)) f->FValueLabel = set->name;
      name = set->name;
      break;
    }
    case LabelOutcome::ReplaceInline: {
      // inlineName comes without its marker, so $ is added to match the stored name. This case
      // returns before the fit test and leaves field as it is.
      set = FindSet(df, Lower(inlineName) + "$");
      if (!set) return {};
      set->items = std::move(edit.entries);
      return set->name;
    }
  }
  std::string error;
  if (!LabelSetFitsField(*set, field, error)) {
    core::ErrorMsg(ui, error);
    return name;
  }
  UseSet(field, set, name);
  return name;
}

}  // namespace quendra::checks
