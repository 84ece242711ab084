/*
 * Walks two data files side by side and reports the first mismatch in their checks as one line of
 * text. CheckModelDifference goes from fields to keys, label sets and the remaining check data,
 * handing a single Diff down through the Compare functions. Once that Diff holds a message, later
 * checks leave it alone, so the order of the calls decides which difference is reported. Loops
 * that index both sides depend on a size check just before them, and command lists recurse through
 * IF branches.
 */
#include "checks/check_model_compare.h"

#include <map>
#include <sstream>

#include "checks/check_file_data.h"
#include "checks/reader_util.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks {

using namespace detail;

namespace {

// Keeps the first difference found. An empty text means none so far, which is why each message
// must be non-empty.
struct Diff {
  std::string text;
  bool found() const { return !text.empty(); }
  template <typename T>
  bool check(const T& x, const T& y, const std::string& what) {
    // The result tells whether the whole comparison is still clean, not just this pair: after an
    // earlier difference it is false even when x equals y. Callers use that to stop before they
    // index or branch on unequal data.
    if (found() || x == y) return !found();
    std::ostringstream s;
    s << what << " differs";
    // Strings are quoted so that blanks and empty values show. The unary plus in the arithmetic
    // branch prints a char as its number ('A' as 65) and a bool as 1 or 0; other types, such as
    // string lists, get just "differs".
    if constexpr (std::is_same_v<T, std::string>) s << ": \"" << x << "\" / \"" << y << "\"";
    else if constexpr (std::is_arithmetic_v<T>) s << ": " << +x << " / " << +y;
    text = s.str();
    return false;
  }
  void fail(const std::string& what) {
    if (!found()) text = what;
  }
};

bool IsInlineName(const std::string& name) { return !name.empty() && name.back() == '$'; }

// Two null sets count as equal, and one null set is a difference. Entries are compared by
// position, so the same entries in another order differ.
void CompareSets(Diff& d, const core::ValueLabelSet* a, const core::ValueLabelSet* b, const std::string& what) {
  if (!a || !b) {
    if (a != b) d.fail(what + ": label set present on one side only");
    return;
  }
  d.check(a->items.size(), b->items.size(), what + " entry count");
  // Unequal counts have already filled d, so the loop is skipped and b->items[i] stays in range.
  for (std::size_t i = 0; i < a->items.size() && !d.found(); ++i) {
    d.check(a->items[i].value, b->items[i].value, what + " value " + std::to_string(i + 1));
    d.check(a->items[i].label, b->items[i].label, what + " label " + std::to_string(i + 1));
  }
}

// Inline set names depend on a counter or the field, so they are compared by entries.
void CompareLabelRef(Diff& d, const std::string& nameA, const std::string& nameB,
                     const core::ValueLabelSet* setA, const core::ValueLabelSet* setB, const std::string& what) {
  // Blanks at the ends and letter case do not count: " Sex" and "sex" are the same label name.
  const std::string a = Lower(core::Trim(nameA)), b = Lower(core::Trim(nameB));
  if (IsInlineName(a) && IsInlineName(b)) {
    CompareSets(d, setA, setB, what);
    return;
  }
  // When one name is inline and the other is not, the two differ here, since just one of them ends
  // in "$".
  d.check(a, b, what + " label name");
  // For a name starting with "labels from " the name alone is compared, not the entries of the
  // set.
  if (!IsInlineName(a) && a.rfind("labels from ", 0) != 0) CompareSets(d, setA, setB, what);
}

// Declared ahead because lists and commands call each other: an IF command holds two further
// lists.
void CompareLists(Diff& d, const core::TDatafileInfo& dfA, const core::TDatafileInfo& dfB, const CommandList* a,
                  const CommandList* b, const std::string& what);

void CompareCommand(Diff& d, const core::TDatafileInfo& dfA, const core::TDatafileInfo& dfB, const TCheckCmd& x,
                    const TCheckCmd& y, const std::string& what) {
  // The kind must match first, because x.Kind alone selects which members of both commands are
  // read below. The cast to int lets the message show the two values, which check would leave out
  // for an enum.
  if (!d.check(static_cast<int>(x.Kind), static_cast<int>(y.Kind), what + " kind")) return;
  switch (x.Kind) {
    case cmdIf:
      d.check(x.CondExpr, y.CondExpr, what + " IF condition");
      d.check(x.CondText, y.CondText, what + " IF text");
      // The description grows with the nesting, so a message can read "BEFORE FILE command 2 THEN
      // command 1 kind differs: 3 / 5". A missing branch equals an empty one.
      CompareLists(d, dfA, dfB, x.ThenCmds.get(), y.ThenCmds.get(), what + " THEN");
      CompareLists(d, dfA, dfB, x.ElseCmds.get(), y.ElseCmds.get(), what + " ELSE");
      break;
    case cmdHelp:
      d.check(x.MsgText, y.MsgText, what + " HELP text");
      d.check(x.MsgType, y.MsgType, what + " HELP type");
      d.check(x.MsgKeys, y.MsgKeys, what + " HELP keys");
      break;
    case cmdHide:
    case cmdUnhide:
    case cmdClear:
    case cmdGoto:
      d.check(x.FieldNo, y.FieldNo, what + " field");
      d.check(x.FieldName, y.FieldName, what + " field name");
      break;
    case cmdCommentLegal:
      d.check(x.FieldNo, y.FieldNo, what + " field");
      d.check(x.ShowList, y.ShowList, what + " SHOW");
      // The label goes through the same rule as a field's own label: inline sets by their entries,
      // named ones by name and entries.
      CompareLabelRef(d, x.LabelName, y.LabelName, x.LabelSet.get(), y.LabelSet.get(), what);
      break;
    case cmdDefine:
      d.check(x.VarName, y.VarName, what + " DEFINE name");
      d.check(x.VarType, y.VarType, what + " DEFINE type");
      d.check(x.VarLength, y.VarLength, what + " DEFINE length");
      d.check(x.VarDecimals, y.VarDecimals, what + " DEFINE decimals");
      d.check(x.VarScope, y.VarScope, what + " DEFINE scope");
      break;
    case cmdType:
      d.check(x.FieldNo, y.FieldNo, what + " TYPE field");
      d.check(x.TypeText, y.TypeText, what + " TYPE text");
      d.check(x.TypeColor, y.TypeColor, what + " TYPE colour");
      break;
    case cmdRelate:
      d.check(x.RelField, y.RelField, what + " RELATE field");
      d.check(x.RelFile, y.RelFile, what + " RELATE file");
      d.check(x.OneToOne, y.OneToOne, what + " RELATE 1");
      break;
    case cmdWriteNote:
      d.check(x.NoteText, y.NoteText, what + " WRITENOTE text");
      d.check(x.ShowNotes, y.ShowNotes, what + " WRITENOTE SHOW");
      break;
    case cmdBackup: d.check(x.BackupDir, y.BackupDir, what + " BACKUP"); break;
    case cmdBeep: d.check(x.BeepKind, y.BeepKind, what + " BEEP"); break;
    case cmdLoad: d.check(x.LibPath, y.LibPath, what + " LOAD"); break;
    case cmdExecute:
      d.check(x.ExecTarget, y.ExecTarget, what + " EXECUTE target");
      d.check(x.ExecParams, y.ExecParams, what + " EXECUTE parameters");
      d.check(x.ExecHide, y.ExecHide, what + " EXECUTE HIDE");
      d.check(x.ExecWait, y.ExecWait, what + " EXECUTE WAIT");
      break;
    case cmdColor:
      d.check(x.ColorPart, y.ColorPart, what + " COLOR part");
      d.check(x.TextColor, y.TextColor, what + " COLOR text");
      d.check(x.BackColor, y.BackColor, what + " COLOR background");
      d.check(x.NumberCodes, y.NumberCodes, what + " COLOR numbers");
      break;
    case cmdCopyToClipboard: d.check(x.ClipText, y.ClipText, what + " COPYTOCLIPBOARD"); break;
    case cmdLet:
      d.check(x.VarName, y.VarName, what + " LET name");
      d.check(x.FieldNo, y.FieldNo, what + " LET field");
      d.check(x.IsField, y.IsField, what + " LET is field");
      d.check(x.WithLet, y.WithLet, what + " LET word");
      d.check(x.LetExpr, y.LetExpr, what + " LET expression");
      break;
    case cmdComment: d.check(x.CommentText, y.CommentText, what + " comment"); break;
    case cmdLeaveField:
      d.check(x.LeaveDir, y.LeaveDir, what + " direction");
      d.check(x.LeftLastField, y.LeftLastField, what + " last field");
      break;
    // Kinds without a case above are equal as soon as their kinds are. A new command kind with
    // parameters needs its own case, or differences in them go unnoticed.
    default: break;
  }
}

// Picks the commands that take part, leaving out MISSINGVALUE records. A null list gives an empty
// result, so it equals a list with no commands or with just such records. The pointers refer into
// the list, which must outlive them.
std::vector<const TCheckCmd*> Comparable(const CommandList* list) {
  std::vector<const TCheckCmd*> out;
  if (list)
    for (const auto& c : list->Items)
      if (c.Kind != cmdMissingValue) out.push_back(&c);
  return out;
}

void CompareLists(Diff& d, const core::TDatafileInfo& dfA, const core::TDatafileInfo& dfB, const CommandList* a,
                  const CommandList* b, const std::string& what) {
  auto x = Comparable(a), y = Comparable(b);
  // Leaving here on unequal counts keeps y[i] in range. Command numbers in messages count the
  // filtered list: with a MISSINGVALUE record first and a BEEP second, the BEEP is command 1.
  if (!d.check(x.size(), y.size(), what + " command count")) return;
  for (std::size_t i = 0; i < x.size() && !d.found(); ++i)
    CompareCommand(d, dfA, dfB, *x[i], *y[i], what + " command " + std::to_string(i + 1));
}

void CompareField(Diff& d, const core::TDatafileInfo& dfA, const core::TDatafileInfo& dfB, const core::TeField& a,
                  const core::TeField& b) {
  // The name comes from side a alone. Fields are paired by position and their names are not
  // compared, so a message is misleading if the two files do not have the same fields.
  const std::string w = "field " + core::Trim(a.FName);
  d.check(a.FMustEnter, b.FMustEnter, w + " MUSTENTER");
  d.check(a.FRepeat, b.FRepeat, w + " REPEAT");
  d.check(a.FMin, b.FMin, w + " minimum");
  d.check(a.FMax, b.FMax, w + " maximum");
  d.check(a.FLegal, b.FLegal, w + " legal values");
  d.check(a.FRangeDefined, b.FRangeDefined, w + " range flag");
  d.check(a.FShowLegalPickList, b.FShowLegalPickList, w + " pick list");
  // Uses the field's label name together with its resolved set, so a named label whose entries
  // changed is found here, before the file's label sets are compared.
  CompareLabelRef(d, a.FValueLabel, b.FValueLabel, a.FValueLabelRec.get(), b.FValueLabelRec.get(), w);
  d.check(a.FJumps, b.FJumps, w + " jumps");
  d.check(a.FJumpResetChar, b.FJumpResetChar, w + " jump reset");
  d.check(a.FAutoSearch, b.FAutoSearch, w + " AUTOSEARCH");
  d.check(a.FAutoFields, b.FAutoFields, w + " AUTOSEARCH fields");
  d.check(a.FAutoList, b.FAutoList, w + " AUTOSEARCH LIST");
  d.check(a.FNoEnter, b.FNoEnter, w + " NOENTER");
  d.check(a.FKeptCheckLines, b.FKeptCheckLines, w + " kept lines");
  d.check(a.FIndex, b.FIndex, w + " key");
  d.check(a.FIsTypeStatusBar, b.FIsTypeStatusBar, w + " TYPE STATUSBAR");
  d.check(a.FTypeComments, b.FTypeComments, w + " TYPE COMMENT");
  d.check(a.FTypeString, b.FTypeString, w + " TYPE text");
  d.check(a.FTypeCommentField, b.FTypeCommentField, w + " TYPE COMMENT field");
  d.check(a.FTypeColour, b.FTypeColour, w + " TYPE colour");
  d.check(a.FConfirm, b.FConfirm, w + " CONFIRMFIELD");
  d.check(a.FTopOfScreen, b.FTopOfScreen, w + " TOPOFSCREEN");
  d.check(a.FTopOfScreenLines, b.FTopOfScreenLines, w + " TOPOFSCREEN lines");
  for (std::size_t k = 0; k < 3; ++k)
    d.check(a.FMissingValues[k], b.FMissingValues[k], w + " missing value " + std::to_string(k + 1));
  CompareLists(d, dfA, dfB, a.FBeforeCmds.get(), b.FBeforeCmds.get(), w + " BEFORE ENTRY");
  CompareLists(d, dfA, dfB, a.FAfterCmds.get(), b.FAfterCmds.get(), w + " AFTER ENTRY");
}

// Maps lower-case names to sets, so the order of the sets in the data file does not matter. Names
// differing just in letter case share one key and the later set wins; the size is therefore the
// number of distinct names. Null and inline sets are skipped.
std::map<std::string, const core::ValueLabelSet*> NamedSets(const core::TDatafileInfo& df) {
  std::map<std::string, const core::ValueLabelSet*> sets;
  for (const auto& set : df.ValueLabels)
    if (set && !IsInlineName(Lower(set->name))) sets[Lower(set->name)] = set.get();
  return sets;
}

// Drops lines that begin with the stamp prefix, whatever follows it, so stamps with different
// endings do not count as a difference. An absent list gives an empty result.
std::vector<std::string> WithoutStamps(const std::optional<std::vector<std::string>>& lines) {
  std::vector<std::string> out;
  if (!lines) return out;
  const std::string stamp = "* " + core::GetText(22796) + " ";
  for (const auto& line : *lines)
    if (line.rfind(stamp, 0) != 0) out.push_back(line);
  return out;
}

template <typename T>
void CompareOptionalColour(Diff& d, const std::optional<T>& a, const std::optional<T>& b, const std::string& what) {
  // Presence is compared first: a colour set on one side differs from the program default even if
  // both would look the same. After this line, testing a alone is enough, as b has a value exactly
  // when a has.
  if (a.has_value() != b.has_value()) return d.fail(what + " set on one side only");
  if (a) d.check(a->Rgb, b->Rgb, what);
}

}  // namespace

std::string CheckModelDifference(const core::TDatafileInfo& a, const core::TDatafileInfo& b) {
  Diff d;
  // Returns at once, since the loop below pairs the fields by position and would run past the
  // shorter list.
  if (!d.check(a.FieldList.size(), b.FieldList.size(), "field count")) return d.text;
  for (std::size_t i = 0; i < a.FieldList.size() && !d.found(); ++i)
    CompareField(d, a, b, *a.FieldList[i], *b.FieldList[i]);

  d.check(a.IndexCount, b.IndexCount, "key count");
  // Keys are numbered from 1, so slot 0 of the arrays is not read.
  for (int k = 1; k <= core::kMaxKeys; ++k) {
    d.check(a.IndexFields[static_cast<std::size_t>(k)], b.IndexFields[static_cast<std::size_t>(k)],
            "key " + std::to_string(k) + " field");
    d.check(a.IndexIsUnique[static_cast<std::size_t>(k)], b.IndexIsUnique[static_cast<std::size_t>(k)],
            "key " + std::to_string(k) + " unique");
  }
  for (std::size_t k = 0; k < 3; ++k)
    d.check(a.GlobalMissing[k], b.GlobalMissing[k], "MISSINGVALUE ALL value " + std::to_string(k + 1));
  d.check(a.AutoSave, b.AutoSave, "AUTOSAVE");
  d.check(a.Confirm, b.Confirm, "CONFIRM");

  auto setsA = NamedSets(a), setsB = NamedSets(b);
  // With equal counts, finding each name of a in b is enough, and no pass from b to a is needed.
  // For {sex, yesno} against {sex, area} the counts match and "yesno" is reported missing.
  d.check(setsA.size(), setsB.size(), "label set count");
  for (const auto& [name, set] : setsA) {
    if (d.found()) break;
    auto it = setsB.find(name);
    if (it == setsB.end()) d.fail("label set " + name + " missing");
    else CompareSets(d, set, it->second, "label set " + name);
  }

  // Stands in for absent check data, so a data file without any equals one whose check data still
  // has its defaults, for example status bar colour 2. It must live as long as x and y, which may
  // refer to it.
  const CheckFileData empty;
  const CheckFileData& x = a.CheckData ? *a.CheckData : empty;
  const CheckFileData& y = b.CheckData ? *b.CheckData : empty;
  CompareLists(d, a, b, x.BeforeFileCmds.get(), y.BeforeFileCmds.get(), "BEFORE FILE");
  CompareLists(d, a, b, x.AfterFileCmds.get(), y.AfterFileCmds.get(), "AFTER FILE");
  CompareLists(d, a, b, x.BeforeRecordCmds.get(), y.BeforeRecordCmds.get(), "BEFORE RECORD");
  CompareLists(d, a, b, x.AfterRecordCmds.get(), y.AfterRecordCmds.get(), "AFTER RECORD");
  CompareLists(d, a, b, x.RecodeCmds.get(), y.RecodeCmds.get(), "RECODEBLOCK");
  d.check(x.DefinedVars.size(), y.DefinedVars.size(), "defined variable count");
  // Variables are paired in definition order, so the same variables defined in another order
  // differ. The count check above keeps y.DefinedVars[i] in range.
  for (std::size_t i = 0; i < x.DefinedVars.size() && !d.found(); ++i) {
    const TDefVar& v = *x.DefinedVars[i];
    const TDefVar& u = *y.DefinedVars[i];
    d.check(v.FName, u.FName, "variable name");
    d.check(v.Felttype, u.Felttype, "variable " + v.FName + " type");
    d.check(v.FLength, u.FLength, "variable " + v.FName + " length");
    d.check(v.FNumDecimals, u.FNumDecimals, "variable " + v.FName + " decimals");
    d.check(v.FScope, u.FScope, "variable " + v.FName + " scope");
  }
  // An empty consistency block is not the same as none, so presence is compared before the lines.
  d.check(x.ConsistencyList.has_value(), y.ConsistencyList.has_value(), "CONSISTENCYBLOCK presence");
  if (x.ConsistencyList && y.ConsistencyList)
    d.check(*x.ConsistencyList, *y.ConsistencyList, "CONSISTENCYBLOCK lines");
  // Compared when both sides kept a list. The list exists just when the caller created it before
  // reading, so its absence on one side is not a difference in the checks.
  if (x.TopComments && y.TopComments) d.check(WithoutStamps(x.TopComments), WithoutStamps(y.TopComments), "top comments");
  d.check(x.StatusBarText, y.StatusBarText, "status bar text");
  d.check(x.StatusBarColour, y.StatusBarColour, "status bar colour");
  d.check(x.StatusBarField, y.StatusBarField, "status bar field");
  d.check(x.TypeCommentAllFields, y.TypeCommentAllFields, "TYPE COMMENT ALLFIELDS");
  d.check(x.AuditReason, y.AuditReason, "AUDITREASON");
  d.check(x.TypeCommentAllFieldsColour, y.TypeCommentAllFieldsColour, "TYPE COMMENT ALLFIELDS colour");
  d.check(x.HasRepeatField, y.HasRepeatField, "REPEAT flag");
  CompareOptionalColour(d, x.QuestionText, y.QuestionText, "question colour");
  CompareOptionalColour(d, x.QuestionBack, y.QuestionBack, "question background");
  CompareOptionalColour(d, x.FieldText, y.FieldText, "field colour");
  CompareOptionalColour(d, x.FieldBack, y.FieldBack, "field background");
  CompareOptionalColour(d, x.FormBack, y.FormBack, "form background");
  CompareOptionalColour(d, x.FieldHighlight, y.FieldHighlight, "highlight colour");
  d.check(x.Relations.size(), y.Relations.size(), "relation count");
  // Relations are compared in reading order. RegistryIndex points into the process-wide registry,
  // so two reads match when they refer to the same registry entry.
  for (std::size_t i = 0; i < x.Relations.size() && !d.found(); ++i) {
    d.check(x.Relations[i].RegistryIndex, y.Relations[i].RegistryIndex, "relation file");
    d.check(x.Relations[i].KeyField, y.Relations[i].KeyField, "relation key field");
    d.check(x.Relations[i].FromField, y.Relations[i].FromField, "relation field");
    d.check(x.Relations[i].OneToOne, y.Relations[i].OneToOne, "relation one-to-one");
  }
  d.check(x.BackupList.has_value(), y.BackupList.has_value(), "BACKUP presence");
  // The folder alone is compared; DataFile and RelatedFiles take no part, and the latter grows as
  // related files are opened.
  if (x.BackupList && y.BackupList) d.check(x.BackupList->Dir, y.BackupList->Dir, "BACKUP folder");
  d.check(x.LoadLibraryPath, y.LoadLibraryPath, "LOAD library");
  return d.text;
}

}  // namespace quendra::checks
