// Field blocks: "fieldname", field commands, END.

#include <filesystem>

#include "checks/check_obj.h"
#include "checks/colors.h"
#include "checks/labels_from_datafile.h"
#include "checks/process_state.h"
#include "checks/reader_util.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks {

using namespace detail;

namespace {

// The check settings a field block decides; everything else stays.
void CopyCheckMembers(const core::TeField& from, core::TeField& to) {
  // Each setting assigned here replaces the field's old one, so whatever the block did not mention
  // goes back to its reset value. A new check setting has to be added to this list, or it would be
  // read into scratch_ and lost when that is cleared. The command lists and label set are shared
  // pointers and live on in the real field.
  to.FMustEnter = from.FMustEnter;
  to.FRepeat = from.FRepeat;
  to.FMin = from.FMin;
  to.FMax = from.FMax;
  to.FLegal = from.FLegal;
  to.FRangeDefined = from.FRangeDefined;
  to.FValueLabelRec = from.FValueLabelRec;
  to.FShowLegalPickList = from.FShowLegalPickList;
  to.FValueLabel = from.FValueLabel;
  to.FJumps = from.FJumps;
  to.FJumpResetChar = from.FJumpResetChar;
  to.FAutoSearch = from.FAutoSearch;
  to.FAutoFields = from.FAutoFields;
  to.FAutoList = from.FAutoList;
  to.FNoEnter = from.FNoEnter;
  to.FKeptCheckLines = from.FKeptCheckLines;
  to.FIndex = from.FIndex;
  to.FIsTypeStatusBar = from.FIsTypeStatusBar;
  to.FTypeComments = from.FTypeComments;
  to.FTypeString = from.FTypeString;
  to.FTypeCommentField = from.FTypeCommentField;
  to.FTypeColour = from.FTypeColour;
  to.FConfirm = from.FConfirm;
  to.FAfterCmds = from.FAfterCmds;
  to.FBeforeCmds = from.FBeforeCmds;
  to.FTopOfScreen = from.FTopOfScreen;
  to.FTopOfScreenLines = from.FTopOfScreenLines;
  // Missing values set by a MISSINGVALUE command win over the field block's.
  if (!to.FMissingByCommand) to.FMissingValues = from.FMissingValues;
}

// An empty limit is an open side: 1 and 5 give "1-5", an empty minimum gives "-INF-5", an empty
// maximum gives "1-INF".
std::string RangeItem(const std::string& min, const std::string& max) {
  return (min.empty() ? std::string("-INF-") : min + "-") + (max.empty() ? std::string("INF") : max);
}

// FLegal without its first item.
std::string WithoutFirstItem(const std::string& legal) {
  // "1-5,7,9" gives "7,9", and a text without a comma gives an empty one. Call it only when the
  // range flag is set; otherwise the first item is a real legal value and would be lost.
  std::size_t comma = legal.find(',');
  return comma == std::string::npos ? std::string() : legal.substr(comma + 1);
}

// Jump destinations that are not field names. The argument must already be in upper case.
bool IsJumpKeyword(const std::string& upper) {
  return upper == "END" || upper == "WRITE" || upper == "SKIPNEXTFIELD";
}

}  // namespace

// Reads one field block up to END. The commands fill scratch_, and the real field is touched only
// at the end, if result_ is true; a block with errors therefore leaves the field's earlier
// settings as they were.
void TCheckObj::ReadFieldBlock(int fieldNo) {
  core::TeField& real = *df_->FieldList[static_cast<std::size_t>(fieldNo)];
  BlockKind outer = block_;
  block_ = BlockKind::Field;
  blockField_ = fieldNo;
  scratch_ = core::TeField{};
  scratch_.ResetCheckProperties();
  // The name, type and length are copied after the reset because the command readers check values
  // against scratch_, not against the real field.
  scratch_.FName = real.FName;
  scratch_.Felttype = real.Felttype;
  scratch_.FLength = real.FLength;
  scratch_.FNumDecimals = real.FNumDecimals;
  // FieldKey writes its slots straight into df_, since it has to see the slots of other fields.
  // These copies allow that to be undone if the block is not accepted.
  auto keyFields = df_->IndexFields;
  auto keyUnique = df_->IndexIsUnique;
  auto keyCount = df_->IndexCount;

  while (true) {
    std::string token = parser_->NextToken(tokAny);
    if (parser_->EndOfText()) break;
    std::string cmd = core::UpperCase(token);
    if (cmd == "END") break;
    if (token.empty()) continue;
    if (cmd == "RANGE") FieldRange();
    else if (cmd == "LEGAL") FieldLegal();
    else if (cmd == "MISSINGVALUE") FieldMissingValue();
    else if (cmd == "AUTOSEARCH") FieldAutoSearch();
    else if (cmd == "MUSTENTER") scratch_.FMustEnter = true;
    else if (cmd == "NOENTER") scratch_.FNoEnter = true;
    else if (cmd == "REPEAT") {
      scratch_.FRepeat = true;
      data_->HasRepeatField = true;
    } else if (cmd == "CONFIRMFIELD") scratch_.FConfirm = true;
    else if (cmd == "TOPOFSCREEN") FieldTopOfScreen();
    else if (cmd == "CODEFIELD" || cmd == "CODES") Report(core::GetText(22782));
    else if (cmd == "AUTOJUMP") FieldAutoJump();
    else if (cmd == "JUMPS") FieldJumps();
    else if (cmd == "COMMENT") FieldCommentLegal();
    else if (cmd == "TYPE") FieldType();
    else if (cmd == "KEY") FieldKey();
    else if (cmd == "ENTER") Report(core::GetText(22784));
    else if (cmd == "BEFORE" || cmd == "AFTER") FieldEntryBlock(cmd == "BEFORE");
    else {
      // Commands written directly in a field block run after entry.
      if (auto parsed = ParseCommand(token)) {
        // The list is created with the first command that parses. An AFTER ENTRY block is given
        // this same pointer.
        if (!scratch_.FAfterCmds) scratch_.FAfterCmds = std::make_shared<CommandList>();
        scratch_.FAfterCmds->Items.push_back(std::move(*parsed));
      }
      // Parsing a command can meet the END that closes this block. The flag is cleared here so
      // that the same END does not close an enclosing block as well.
      if (endSeen_) {
        endSeen_ = false;
        break;
      }
    }
  }

  if (result_) {
    CopyCheckMembers(scratch_, real);
  } else {
    df_->IndexFields = keyFields;
    df_->IndexIsUnique = keyUnique;
    df_->IndexCount = keyCount;
  }
  // Clears the per-block state, and block_ goes back to the saved kind, so that nothing from this
  // field reaches the code that reads on.
  scratch_ = core::TeField{};
  blockField_ = -1;
  block_ = outer;
}

// Both limits must stand on the command's own line. Nothing is stored until both have been
// checked, so a faulty RANGE leaves an earlier one in place.
void TCheckObj::FieldRange() {
  std::string min = parser_->NextTokenUpper(tokLine);
  if (min.empty()) return Report(core::GetText(22712));
  std::string max = parser_->NextTokenUpper(tokLine);
  if (max.empty()) return Report(core::GetText(22714));
  // The words for an open side become empty only after the tests for a missing limit, which keeps
  // "no limit wanted" apart from "limit left out".
  if (min == "-INFINITY") min.clear();
  if (max == "INFINITY") max.clear();
  if (!min.empty() && !core::IsCompliant(min, scratch_.Felttype)) return Report(core::GetText(22716));
  if (!max.empty() && !core::IsCompliant(max, scratch_.Felttype)) return Report(core::GetText(22718));
  // A second RANGE replaces the first rather than adding another range item.
  std::string rest = scratch_.FRangeDefined ? WithoutFirstItem(scratch_.FLegal) : scratch_.FLegal;
  // rest was taken while FRangeDefined still described the old FLegal. Setting the flag earlier
  // would make the first real legal value look like a range item. With "7,9" present, RANGE 1 5
  // gives "1-5,7,9", and a following RANGE 2 6 gives "2-6,7,9".
  scratch_.FMin = min;
  scratch_.FMax = max;
  scratch_.FRangeDefined = true;
  std::string item = RangeItem(min, max);
  scratch_.FLegal = rest.empty() ? item : item + "," + rest;
}

// Takes either USE and a field name, or a list of values up to END that may begin on the command's
// line. USE replaces the legal values read so far in this block; a list is added to them.
void TCheckObj::FieldLegal() {
  std::string first = parser_->NextToken(tokLine);
  if (core::UpperCase(first) == "USE") {
    std::string name = parser_->NextToken(tokLine);
    if (name.empty()) return Report(core::GetText(22706));
    int other = FieldNumber(name);
    if (other < 0) return Report(core::GetText(22708));
    const core::TeField& source = *df_->FieldList[static_cast<std::size_t>(other)];
    // Only the other field's legal values are taken over, not its range. If it has "1-5,7,9" and
    // this field has the range 2 to 6, the result is "2-6,7,9".
    std::string copied = source.FRangeDefined ? WithoutFirstItem(source.FLegal) : source.FLegal;
    if (scratch_.FRangeDefined) {
      std::string item = RangeItem(scratch_.FMin, scratch_.FMax);
      scratch_.FLegal = copied.empty() ? item : item + "," + copied;
    } else {
      scratch_.FLegal = copied;
    }
    return;
  }
  std::vector<std::string> values;
  bool ok = true;
  std::string token = first;
  // The first word was already read to look for USE, so it goes through the loop once as a value
  // before more tokens are fetched.
  bool haveToken = !first.empty();
  while (true) {
    if (!haveToken) {
      token = parser_->NextToken(tokAny);
      if (parser_->EndOfText()) return Report(core::GetText(22704));
    }
    haveToken = false;
    if (core::UpperCase(token) == "END") break;
    // Reading goes on after a bad value so that the rest of the list is checked too and its END is
    // consumed. The list as a whole is then dropped.
    if (!core::IsCompliant(token, scratch_.Felttype)) {
      Report(core::GetText(22710));
      ok = false;
      continue;
    }
    values.push_back(token);
  }
  if (!ok || values.empty()) return;
  std::string text = core::RemoveQuotes(CommaText(values));
  // Added at the end because a range item, if there is one, must stay first in FLegal.
  scratch_.FLegal = scratch_.FLegal.empty() ? text : scratch_.FLegal + "," + text;
}

// Takes up to three values from the line; those not given stay empty, and an empty value passes
// both tests. The three are stored together, so one bad value leaves the previous set unchanged.
void TCheckObj::FieldMissingValue() {
  std::array<std::string, 3> values;
  for (auto& value : values) {
    value = Cut(parser_->NextToken(tokLine), 15);
    if (value.size() > scratch_.FLength) return Report(core::GetText(22852));
    if (!value.empty() && !core::IsCompliant(value, scratch_.Felttype)) return Report(core::GetText(22710));
  }
  scratch_.FMissingValues = values;
}

void TCheckObj::FieldAutoSearch() {
  std::vector<int> fields;
  int options = 0;
  bool list = false;
  while (true) {
    std::string word = parser_->NextTokenUpper(tokLine);
    if (word.empty()) break;
    // LIST and SOUNDEX count as options only before the first field name, and at most two of them;
    // after that the same words are looked up as fields. SOUNDEX is accepted but sets nothing
    // here.
    if (fields.empty() && options < 2 && (word == "LIST" || word == "SOUNDEX")) {
      ++options;
      list = list || word == "LIST";
      continue;
    }
    int f = FieldNumber(word);
    if (f < 0) return Report(core::GetText(22708));
    fields.push_back(f);
  }
  // Without field names the search uses the block's own field. The result is a comma text of field
  // numbers: fields 3 and 5 give "3,5".
  if (fields.empty()) fields.push_back(blockField_);
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + std::to_string(fields[i]);
  scratch_.FAutoFields = text;
  scratch_.FAutoSearch = true;
  scratch_.FAutoList = list;
}

void TCheckObj::FieldTopOfScreen() {
  scratch_.FTopOfScreen = true;
  long long n = 0;
  std::string word = parser_->NextToken(tokLine);  // consumed even when it is no number
  // The range is tested on the wide number before it is narrowed to one byte; 300 would otherwise
  // turn into 44. A missing, unreadable or out-of-range number gives 0.
  scratch_.FTopOfScreenLines = ParseInteger(word, n) && n >= 0 && n <= 255 ? static_cast<std::uint8_t>(n) : 0;
}

void TCheckObj::FieldAutoJump() {
  std::string dest = parser_->NextTokenUpper(tokLine);
  if (dest.empty()) return Report(core::GetText(22728));
  if (FieldNumber(dest) < 0 && !IsJumpKeyword(dest)) return Report(core::GetText(22730));
  // Shares FJumps with the JUMPS command, so the later of the two in a block wins. The leading
  // word tells this form from a list of value>destination items.
  scratch_.FJumps = "AUTOJUMP " + dest;
}

// Reads pairs of a value and a destination up to END and stores them as a comma text such as
// "1>V5,2>END". Errors are reported as they are met, and the old jumps are replaced only if the
// whole list was accepted.
void TCheckObj::FieldJumps() {
  bool ok = true;
  char resetChar = 0;
  std::string first = parser_->NextTokenUpper(tokLine);
  if (!first.empty()) {
    if (first != "RESET") {
      Report(core::Format(core::GetText(22830), {first}));
      ok = false;
    } else {
      std::string fill = parser_->NextToken(tokLine);
      // A fill text that is missing or longer than one character becomes a blank. Without RESET
      // the character stays 0.
      resetChar = fill.size() == 1 ? fill[0] : ' ';
    }
  }
  std::vector<std::string> items;
  const int type = scratch_.Felttype;
  while (true) {
    std::string value = parser_->NextTokenUpper(tokAny);
    if (parser_->EndOfText()) return Report(core::GetText(22720));
    if (value == "END") break;
    bool valid;
    if (type == core::ftInteger || type == core::ftIdNum) valid = core::IsValidInteger(value);
    else if (type == core::ftDateMDY || type == core::ftDateDMY || type == core::ftDateYMD)
      valid = core::IsValidDate(value, type);
    else if (type == core::ftBoolean)
      valid = value.size() == 1 && std::string("01NYny").find(value[0]) != std::string::npos;
    else if (type == core::ftFloat) valid = core::IsValidFloat(value);
    else if (core::IsTodayType(type)) valid = false;
    else {
      value = core::Trim(value);
      valid = true;
    }
    if (!valid) {
      Report(core::GetText(22722));
      ok = false;
      continue;
    }
    std::string dest = parser_->NextToken(tokLine);
    if (dest.empty()) {
      Report(core::GetText(22724));
      ok = false;
      continue;
    }
    std::string upperDest = core::UpperCase(dest);
    if (IsJumpKeyword(upperDest)) {
      // Keywords are stored in upper case, while a field name keeps the spelling used in the check
      // file.
      dest = upperDest;
    } else if (FieldNumber(dest) < 0) {
      Report(core::GetText(22726));
      ok = false;
      continue;
    }
    items.push_back(value + ">" + dest);
  }
  if (!ok) return;
  scratch_.FJumps = core::RemoveQuotes(CommaText(items));
  scratch_.FJumpResetChar = resetChar;
}

void TCheckObj::FieldCommentLegal() {
  if (parser_->NextTokenUpper(tokLine) != "LEGAL") return Report(core::GetText(22732));
  // An inline list is named after its field, in lower case and ending in "$". The name goes unused
  // if the labels come from an existing set or another file.
  std::string inlineName = Lower(core::GetText(22736) + " " + core::Trim(scratch_.FName) + "$");
  if (auto r = ReadCommentLegal(inlineName)) {
    // On failure ReadCommentLegal returns nothing, and labels set earlier in the block remain.
    scratch_.FValueLabel = Cut(r->name, 40);
    scratch_.FValueLabelRec = r->set;
    scratch_.FShowLegalPickList = r->show;
  }
}

bool TCheckObj::CheckLabelSetFits(const core::ValueLabelSet& set) {
  for (const auto& item : set.items) {
    // Items beginning with '*' are comment lines kept in revise mode, not codes, so length and
    // type do not apply to them.
    if (!item.value.empty() && item.value[0] == '*') continue;
    if (item.value.size() > scratch_.FLength) {
      Report(core::GetText(22852));
      return false;
    }
    if (!core::IsCompliant(item.value, scratch_.Felttype)) {
      Report(core::GetText(22710));
      return false;
    }
  }
  return true;
}

// The first word on the line picks one of three sources: USE names an existing label set or a
// field that has one, any other word except SHOW names a data file, and SHOW or nothing starts an
// inline list. An empty optional means the problem has been reported. An empty inlineName asks for
// a numbered name.
std::optional<TCheckObj::ComLegal> TCheckObj::ReadCommentLegal(const std::string& inlineName) {
  std::string word = parser_->NextToken(tokLine);
  std::string upper = core::UpperCase(word);
  ComLegal result;

  if (upper == "USE") {
    std::string name = Lower(core::Trim(parser_->NextToken(tokLine)));
    if (name.empty()) {
      Report(core::GetText(22738));
      return std::nullopt;
    }
    // The loop does not stop at a match, so with equal names the last set is used.
    for (const auto& set : df_->ValueLabels)
      if (set && Lower(set->name) == name) result.set = set;
    if (!result.set) {
      int f = FieldNumber(name);
      if (f >= 0) result.set = df_->FieldList[static_cast<std::size_t>(f)]->FValueLabelRec;
      // Labels given earlier in this same block are still only in scratch_, so the field's own
      // entry in FieldList cannot show them yet.
      if (!result.set && f == blockField_) result.set = scratch_.FValueLabelRec;
    }
    if (const std::string plain = detail::WithoutSetMarkers(name); !result.set && !plain.empty()) {
      for (const auto& set : df_->ValueLabels)  // a LABEL block's name lost its marks when it was read
        if (set && Lower(set->name) == plain) result.set = set;
    }
    if (!result.set) {
      Report(core::GetText(22740));
      return std::nullopt;
    }
    // The set's own name is used, which differs from the word typed when the set was found through
    // a field.
    result.name = result.set->name;
    result.show = parser_->NextTokenUpper(tokLine) == "SHOW";
    if (!CheckLabelSetFits(*result.set)) return std::nullopt;
    return result;
  }

  if (!word.empty() && upper != "SHOW") {
    // Labels from another data file: key 1 gives the values, key 2 the labels.
    result.show = parser_->NextTokenUpper(tokLine) == "SHOW";
    std::string file = word;
    // A word such as Codes becomes Codes.rec, looked up in the data file's folder, and its set is
    // named "labels from codes.rec".
    if (!HasExtension(file)) file += ".rec";
    std::filesystem::path path(file);
    if (path.is_relative()) path = std::filesystem::path(DataFileFolder()) / path;
    result.name = Lower("Labels from " + path.filename().string());
    // In revise mode the other file is not opened. An empty set carries the name alone and is not
    // added to ValueLabels.
    if (ReviseMode) {
      result.set = std::make_shared<core::ValueLabelSet>();
      result.set->name = result.name;
      return result;
    }
    for (const auto& set : df_->ValueLabels)
      if (set && Lower(set->name) == result.name) result.set = set;
    // A set loaded earlier under this name is reused instead of reading the file again.
    if (result.set) return result;
    std::string error;
    // The check file keeps the name lower-cased; the file may not be.
    const std::string found = ExistingFile(path);
    result.set = ReadLabelsFromDataFile(ui_, found.empty() ? path.string() : found, error);
    if (!result.set) {
      Report(error);
      return std::nullopt;
    }
    // Stored under the name that the search above looks for; otherwise the next use would not find
    // it.
    result.set->name = result.name;
    df_->ValueLabels.push_back(result.set);
    return result;
  }

  // An inline list on the following lines, up to END. In a command block the
  // list is named by a process-wide counter.
  result.show = upper == "SHOW";
  const std::string name =
      inlineName.empty() ? "comlegal" + std::to_string(NextComLegalNumber()) + "$" : inlineName;
  // Built on the side and put into ValueLabels only after the whole list was read without errors.
  auto set = std::make_shared<core::ValueLabelSet>();
  set->name = name;
  bool ok = true;
  while (true) {
    std::string value = parser_->NextToken(tokAny);
    if (parser_->EndOfText()) {
      Report(core::GetText(22734));
      return std::nullopt;
    }
    if (core::UpperCase(value) == "END") break;
    if (value.empty()) continue;
    if (value[0] == '*') {
      if (!ReviseMode) continue;
      std::string line = ValueListComment(parser_->PeekLine());
      // A comment is stored as an ordinary item, with its first 30 characters as value and up to
      // 80 more as label, so 110 is the most that fits. A line of 50 characters is split into 30
      // and 20.
      if (line.size() > 110) {
        Report(core::GetText(22874));
        ok = false;
        continue;
      }
      set->items.push_back({line.substr(0, 30), line.size() > 30 ? line.substr(30, 80) : ""});
      continue;
    }
    value = core::Trim(value);
    if (value.size() > scratch_.FLength) {
      Report(core::GetText(22852));
      ok = false;
      continue;
    }
    if (!core::IsCompliant(value, scratch_.Felttype)) {
      Report(core::GetText(22710));
      ok = false;
      continue;
    }
    std::string label = WithoutQuotes(parser_->NextToken(tokLine));
    // Anything after the label is dropped; left in place, it would be read as the next value.
    parser_->RestOfLine();
    if (label.empty()) break;  // a value without a label (quotes alone are none) ends the list
    set->items.push_back({Cut(value, 30), Cut(label, 80)});
  }
  if (!ok) return std::nullopt;
  bool replaced = false;
  for (auto& existing : df_->ValueLabels) {
    if (existing && Lower(existing->name) == name) {
      // Only the entry in the list is exchanged. A field that already holds the old set through
      // its shared pointer keeps that one.
      existing = set;
      replaced = true;
    }
  }
  if (!replaced) df_->ValueLabels.push_back(set);
  result.set = set;
  result.name = name;
  return result;
}

void TCheckObj::FieldType() {
  std::string kind = parser_->NextTokenUpper(tokLine);
  // There is one status bar for the whole data file, so text, colour and field go to data_, and a
  // later TYPE STATUSBAR overwrites them. An unknown or missing colour gives the default.
  if (kind == "STATUSBAR") {
    scratch_.FIsTypeStatusBar = true;
    data_->StatusBarText = Cut(parser_->NextToken(tokLine), 255);
    int colour = ColourNumber(parser_->NextToken(tokLine));
    data_->StatusBarColour = colour >= 0 ? colour : kDefaultTypeColour;
    data_->StatusBarField = blockField_;
    return;
  }
  if (kind == "COMMENT") {
    // Set for the plain form, where at most a colour follows. The ALLFIELDS and field-name forms
    // below clear the flag again and use FTypeCommentField instead: -2 for all fields, otherwise
    // the number of the target field.
    scratch_.FTypeComments = true;
    scratch_.FTypeColour = kDefaultTypeColour;
    std::string word = parser_->NextTokenUpper(tokLine);
    if (word.empty()) return;
    if (word == "ALLFIELDS") {
      data_->TypeCommentAllFields = true;
      scratch_.FTypeCommentField = -2;
      scratch_.FTypeComments = false;
      std::string colourName = parser_->NextToken(tokLine);
      int colour = ColourNumber(colourName);
      // An unknown or missing colour leaves the colour for all fields as it was.
      if (colour >= 0) data_->TypeCommentAllFieldsColour = colour;
      return;
    }
    // Field names are tried before colours, so a field that shares its name with a colour is taken
    // as the field.
    int f = FieldNumber(word);
    if (f >= 0) {
      scratch_.FTypeCommentField = f;
      scratch_.FTypeComments = false;
      parser_->RestOfLine();
      return;
    }
    scratch_.FTypeColour = ColourNumber(word);
    return;
  }
  Report(core::GetText(22744));
}

// Gives the field a key slot, either the numbered one or the first free one. Slots run from 1 to
// kMaxKeys and hold a field number, with a negative number for a free slot; IndexCount follows the
// number of slots in use.
void TCheckObj::FieldKey() {
  std::string word = parser_->NextTokenUpper(tokLine);
  bool unique = false;
  if (word == "UNIQUE") {
    unique = true;
    word = parser_->NextTokenUpper(tokLine);
  }
  long long n = 0;
  bool hasNumber = false;
  if (!word.empty()) {
    if (ParseInteger(word, n)) hasNumber = true;
    else Report(core::GetText(unique ? 22747 : 22748));  // counts as no number
  }
  auto& slots = df_->IndexFields;
  int held = 0;
  for (int k = 1; k <= core::kMaxKeys; ++k)
    if (slots[static_cast<std::size_t>(k)] == blockField_) held = k;
  // Writes the slot, its unique flag and the field's own index together but does not touch
  // IndexCount, so a caller that fills an additional slot must raise the count first.
  auto take = [&](int slot) {
    slots[static_cast<std::size_t>(slot)] = blockField_;
    df_->IndexIsUnique[static_cast<std::size_t>(slot)] = unique;
    scratch_.FIndex = static_cast<std::uint8_t>(slot);
  };
  if (!hasNumber) {
    // A field keeps its slot when KEY is read again; it never holds two.
    if (held) return take(held);
    for (int k = 1; k <= core::kMaxKeys; ++k) {
      if (slots[static_cast<std::size_t>(k)] < 0) {
        ++df_->IndexCount;
        return take(k);
      }
    }
    return Report(core::Format(core::GetText(22750), {std::to_string(core::kMaxKeys)}));
  }
  if (n == held) return take(held);
  if (n < 1 || n > core::kMaxKeys)
    return Report(core::Format(core::GetText(22752), {std::to_string(core::kMaxKeys)}));
  // Field numbers start at 0, so 0 also means the slot is occupied.
  if (slots[static_cast<std::size_t>(n)] >= 0) return Report(core::GetText(22754));
  // Moving to another slot frees the old one and leaves the count alone. A field in slot 1 that
  // reads KEY 3 ends up in slot 3 with slot 1 free; only a field without a slot raises the count.
  if (held) {
    slots[static_cast<std::size_t>(held)] = -1;
    df_->IndexIsUnique[static_cast<std::size_t>(held)] = false;
  } else {
    ++df_->IndexCount;
  }
  take(static_cast<int>(n));
}

// The word ENTRY must follow on the same line. The commands go into the scratch lists, so they
// reach the real field only if the whole field block is accepted.
void TCheckObj::FieldEntryBlock(bool before) {
  if (parser_->NextTokenUpper(tokLine) != "ENTRY") return Report(core::GetText(22786));
  ReadCommandBlock(before ? scratch_.FBeforeCmds : scratch_.FAfterCmds,
                   before ? BlockKind::BeforeEntry : BlockKind::AfterEntry);
}

}  // namespace quendra::checks
