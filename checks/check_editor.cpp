/*
 * Edits the checks of one field of a data file at a time. showField picks the field, the getters
 * read its settings out of df_, and the apply and set methods write new ones straight into it and
 * call markModified. While field_ is -1 no field is shown, and the methods that change a field do
 * nothing. Edits live only in memory until save hands df_ to SaveCheckFile. The clipboard is one
 * object for the whole process, so checks copied in one session can be inserted in another.
 */
#include "checks/check_editor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/check_file_data.h"
#include "checks/check_obj.h"
#include "checks/check_writer.h"
#include "checks/reader_util.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// chooseValueLabel and startLabelEdit recognise the choice of no label by comparing with this
// text, so list and comparison must both take it from here.
const std::string kNoneEntry() { return " " + core::GetText(20604); }

// Items as the range and jumps boxes take them: separated by commas or
// blanks outside double quotes; quotes are removed and empty items dropped.
std::vector<std::string> SplitBoxItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false, any = false;
  for (char c : text) {
    // A quote flips the state and is not kept: 1-5, "a b" gives the items 1-5 and a b. An unclosed
    // quote takes everything after it into one item.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ',' || c == ' ')) {
      if (any && !item.empty()) items.push_back(item);
      item.clear();
      any = false;
    } else {
      item += c;
      any = true;
    }
  }
  if (any && !item.empty()) items.push_back(item);
  return items;
}

// An open end is written as a word: an empty min with max 5 gives -INF-5, and min 1 with an empty
// max gives 1-INF.
std::string RangeItem(const std::string& min, const std::string& max) {
  return (min.empty() ? std::string("-INF-") : min + "-") + (max.empty() ? std::string("INF") : max);
}

// Destinations that are not field names. The caller has to pass upper case.
bool IsJumpKeyword(const std::string& upper) {
  return upper == "END" || upper == "WRITE" || upper == "SKIPNEXTFIELD";
}

std::optional<std::string> ReadText(const std::string& path) {
  std::error_code ec;
  // When file_size fails it returns the largest possible value, so that case is turned away by the
  // 16 MB limit as well.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > (16u << 20)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) return std::nullopt;
  return s.str();
}

}  // namespace

CheckClipboard& ChecksClipboard() {
  static CheckClipboard clipboard;
  return clipboard;
}

// selector_ and field_ hold indexes into FieldList, so the list must keep its order and size while
// the session lives.
CheckEditorSession::CheckEditorSession(core::TDatafileInfo& df, core::Interaction& ui) : df_(df), ui_(ui) {
  for (std::size_t i = 0; i < df_.FieldList.size(); ++i)
    if (isSelectable(static_cast<int>(i))) selector_.push_back(static_cast<int>(i));
}

// Today's dates, the id number and questions take no checks here; other types need a length above
// zero. An index out of range gives false, so callers may pass any number.
bool CheckEditorSession::isSelectable(int i) const {
  if (i < 0 || i >= static_cast<int>(df_.FieldList.size())) return false;
  const core::TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  switch (f.Felttype) {
    case core::ftTodayMDY:
    case core::ftIdNum:
    case core::ftQuestion:
    case core::ftTodayDMY:
    case core::ftTodayYMD: return false;
    default: return f.FLength > 0;
  }
}

// Adds the label sets of a library file to those of df_. The data file's folder is searched before
// programDir. A library that is missing, unreadable or does not parse is passed over without a
// message and leaves df_ as it was, because it is read into a separate data file first.
void CheckEditorSession::loadLabelLibrary(const std::string& programDir) {
  const std::string folder = fs::path(df_.RecFileName).has_parent_path()
                                 ? fs::path(df_.RecFileName).parent_path().string()
                                 : std::string(".");
  std::string path = core::FindFileIgnoringCase(folder, "Quendra.Lbl");
  if (path.empty() && !programDir.empty()) path = core::FindFileIgnoringCase(programDir, "Quendra.Lbl");
  if (path.empty()) return;
  auto text = ReadText(path);
  if (!text) return;
  auto library = core::NewDataFileInfo();
  if (!library) return;
  library->RecFileName = path;
  std::string wrapped = *text;
  // A library of bare label sets gets the enclosing block here; one that mentions LABELBLOCK in
  // any letter case is read as it stands.
  if (core::UpperCase(wrapped).find("LABELBLOCK") == std::string::npos) wrapped = "LABELBLOCK\r\n" + wrapped + "\r\nEND\r\n";
  TCheckObj reader;
  reader.ShowLines = false;
  if (!reader.ParseChecks(*library, wrapped)) return;
  for (const auto& set : library->ValueLabels) {
    std::string name = Lower(set->name) + kLibraryMarker;
    bool taken = false;
    // A set with the marked name means that the library was loaded before, so a second call adds
    // no duplicates. A set with the plain name means that the data file has its own, which wins.
    for (const auto& own : df_.ValueLabels) taken = taken || Lower(own->name) == name || Lower(own->name) == Lower(set->name);
    if (taken) continue;
    auto copy = std::make_shared<core::ValueLabelSet>(*set);
    copy->name = name;
    df_.ValueLabels.push_back(copy);
  }
}

std::vector<std::string> CheckEditorSession::selectorNames() const {
  std::vector<std::string> names;
  for (int i : selector_) names.push_back(core::UpperCase(core::Trim(df_.FieldList[static_cast<std::size_t>(i)]->FName)));
  return names;
}

// An index that cannot be selected shows no field, rather than leaving the former one in place.
void CheckEditorSession::showField(int i) { field_ = isSelectable(i) ? i : -1; }

core::TeField* CheckEditorSession::field() {
  return field_ >= 0 ? df_.FieldList[static_cast<std::size_t>(field_)].get() : nullptr;
}

std::string CheckEditorSession::typeName() const {
  return field_ >= 0 ? core::FieldTypeName(df_.FieldList[static_cast<std::size_t>(field_)]->Felttype) : std::string();
}

std::string CheckEditorSession::questionText() const {
  return field_ >= 0 ? core::Trim(df_.FieldList[static_cast<std::size_t>(field_)]->FQuestion) : std::string();
}

std::string CheckEditorSession::rangeText() const {
  return field_ >= 0 ? df_.FieldList[static_cast<std::size_t>(field_)]->FLegal : std::string();
}

std::string CheckEditorSession::jumpsText() const {
  return field_ >= 0 ? df_.FieldList[static_cast<std::size_t>(field_)]->FJumps : std::string();
}

// No range and no shown field both give the help text, so the result is for display and not for
// applyRange.
std::string CheckEditorSession::rangeHint() const {
  std::string t = rangeText();
  return t.empty() ? core::GetText(22802) : t;
}

std::string CheckEditorSession::jumpsHint() const {
  std::string t = jumpsText();
  return t.empty() ? core::GetText(22804) : t;
}

bool CheckEditorSession::mustEnter() const {
  return field_ >= 0 && df_.FieldList[static_cast<std::size_t>(field_)]->FMustEnter;
}

bool CheckEditorSession::repeat() const {
  return field_ >= 0 && df_.FieldList[static_cast<std::size_t>(field_)]->FRepeat;
}

bool CheckEditorSession::hasChecks() const {
  return field_ >= 0 && FieldHasChecks(*df_.FieldList[static_cast<std::size_t>(field_)]);
}

std::vector<LabelListEntry> CheckEditorSession::labelList() const {
  std::vector<LabelListEntry> list;
  // This entry stays outside the sort below, so index 0 means no label. labelListIndex relies on
  // it: it searches from 1 and gives 0 when the field's label is in no set.
  list.push_back({kNoneEntry(), kNoneEntry(), false});
  std::vector<LabelListEntry> sets;
  for (const auto& set : df_.ValueLabels) {
    if (!set || set->name.empty()) continue;
    LabelListEntry e{set->name, set->name, true};
    // The closing marker or "$" is hidden from the user only; text keeps the full name, which is
    // what chooseValueLabel compares.
    char last = set->name.back();
    if (last == kLibraryMarker || last == '$') {
      e.shown.pop_back();
      e.own = false;
    }
    sets.push_back(e);
  }
  std::sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return Lower(a.text) < Lower(b.text); });
  list.insert(list.end(), sets.begin(), sets.end());
  return list;
}

int CheckEditorSession::labelListIndex() const {
  if (field_ < 0) return 0;
  const std::string name = Lower(core::Trim(df_.FieldList[static_cast<std::size_t>(field_)]->FValueLabel));
  if (name.empty()) return 0;
  auto list = labelList();
  for (std::size_t i = 1; i < list.size(); ++i)
    if (Lower(list[i].text) == name) return static_cast<int>(i);
  return 0;
}

// The first item may be a range, and the others are single values: 1-5,9 gives FMin 1, FMax 5 and
// the single value 9. Nothing is written to the field until all items have passed, so refused
// input leaves the old checks whole.
bool CheckEditorSession::applyRange(const std::string& input) {
  core::TeField* f = field();
  if (!f) return false;
  const std::string text = core::Trim(input);
  if (text == f->FLegal) return true;  // unchanged
  if (text.empty()) {
    f->FRangeDefined = false;
    f->FMin.clear();
    f->FMax.clear();
    f->FLegal.clear();
    markModified();
    return true;
  }
  std::vector<std::string> items = SplitBoxItems(text);
  bool ok = !items.empty();
  bool range = false;
  std::string min, max;
  if (ok) {
    // Starting at position 1, -5-10 splits into -5 and 10, and -INF-5 into -INF and 5. The words
    // for open ends then become empty strings, which is how FMin and FMax say "no limit".
    std::size_t dash = items[0].find('-', 1);  // a leading minus belongs to the number
    if (dash != std::string::npos) {
      range = true;
      min = core::Trim(items[0].substr(0, dash));
      max = core::Trim(items[0].substr(dash + 1));
      if (core::UpperCase(min) == "-INF") min.clear();
      if (core::UpperCase(max) == "INF") max.clear();
      ok = (min.empty() || core::IsCompliant(min, f->Felttype)) && (max.empty() || core::IsCompliant(max, f->Felttype));
      // Writing the item anew gives open ends one spelling: -inf-5 is stored as -INF-5.
      items[0] = RangeItem(min, max);
    }
  }
  for (std::size_t i = range ? 1 : 0; ok && i < items.size(); ++i) ok = core::IsCompliant(items[i], f->Felttype);
  if (!ok) {
    core::ErrorMsg(ui_, core::GetText(22806));
    return false;
  }
  f->FRangeDefined = range;
  f->FMin = min;
  f->FMax = max;
  // The range stays the first item of FLegal; insertChecks counts on that when it takes the item
  // out again.
  f->FLegal = core::RemoveQuotes(CommaText(items));
  markModified();
  return true;
}

// Accepts either AUTOJUMP with one destination or a list of value>destination pairs. FJumps
// changes only after the whole input has passed.
bool CheckEditorSession::applyJumps(const std::string& input) {
  core::TeField* f = field();
  if (!f) return false;
  std::string text;
  // Blanks around ">" go first, because a blank also separates items: "1 > END" would fall into
  // three items, but becomes "1>END".
  for (char c : core::Trim(input)) {
    if (c == '>')
      while (!text.empty() && text.back() == ' ') text.pop_back();
    if (c == ' ' && !text.empty() && text.back() == '>') continue;
    text += c;
  }
  if (text == f->FJumps) return true;
  if (text.empty()) {
    f->FJumps.clear();
    markModified();
    return true;
  }
  std::vector<std::string> items = SplitBoxItems(text);
  // Field names are matched in any letter case, and only against selectable fields, so a question
  // cannot be a destination.
  auto isDestination = [this](const std::string& name) {
    std::string upper = core::UpperCase(core::Trim(name));
    if (IsJumpKeyword(upper)) return true;
    auto names = selectorNames();
    return std::find(names.begin(), names.end(), upper) != names.end();
  };
  if (items.size() == 2 && core::UpperCase(items[0]) == "AUTOJUMP") {
    if (!isDestination(items[1])) {
      core::ErrorMsg(ui_, core::GetText(22808));
      return false;
    }
    f->FJumps = "AUTOJUMP " + core::UpperCase(items[1]);
    markModified();
    return true;
  }
  bool noArrow = false, unknown = false, badValue = false;
  std::vector<std::string> jumps;
  for (const auto& item : items) {
    // The last arrow splits the item, so a value may hold one itself: a>b>END gives the value A>B
    // and the destination END. An arrow in first place leaves no value and counts as missing.
    std::size_t arrow = item.rfind('>');
    if (arrow == std::string::npos || arrow == 0) {
      noArrow = true;
      continue;
    }
    std::string value = core::UpperCase(item.substr(0, arrow));
    std::string dest = item.substr(arrow + 1);
    bool valid = !core::IsTodayType(f->Felttype) && core::IsCompliant(value, f->Felttype);
    if (valid && (f->Felttype == core::ftDateMDY || f->Felttype == core::ftDateDMY || f->Felttype == core::ftDateYMD))
      valid = core::IsValidDate(value, f->Felttype);  // the reader keeps dates in the field's form
    if (!valid) badValue = true;
    if (!isDestination(dest)) unknown = true;
    // Keywords are stored in upper case, while a field name keeps the letters as typed.
    if (IsJumpKeyword(core::UpperCase(dest))) dest = core::UpperCase(dest);
    jumps.push_back(value + ">" + dest);
  }
  if (noArrow || unknown || badValue) {
    // The loop notes faults of all items, but one reason is shown: a missing arrow comes before an
    // unknown destination, and that before a bad value.
    int reason = noArrow ? 22812 : unknown ? 22708 : 22710;
    core::ErrorMsg(ui_, core::GetText(22814) + "\r\r" + core::GetText(reason));
    return false;
  }
  f->FJumps = core::RemoveQuotes(CommaText(jumps));
  markModified();
  return true;
}

void CheckEditorSession::setMustEnter(bool on) {
  if (core::TeField* f = field(); f && f->FMustEnter != on) {
    f->FMustEnter = on;
    markModified();
  }
}

void CheckEditorSession::setRepeat(bool on) {
  if (core::TeField* f = field(); f && f->FRepeat != on) {
    f->FRepeat = on;
    // The flag covers the whole data file, so turning repeat off for one field leaves it set;
    // other fields may still repeat.
    if (on) EnsureCheckData(df_).HasRepeatField = true;
    markModified();
  }
}

void CheckEditorSession::chooseValueLabel(const std::string& entry) {
  core::TeField* f = field();
  if (!f) return;
  markModified();
  if (entry.empty() || entry == kNoneEntry()) {
    f->FValueLabel.clear();
    f->FValueLabelRec.reset();
    return;
  }
  std::shared_ptr<core::ValueLabelSet> set;
  for (const auto& s : df_.ValueLabels)
    if (s && Lower(s->name) == Lower(entry)) set = s;
  // Only a set that was found can be tested against the field. A name without a set is still
  // stored, with a null FValueLabelRec.
  if (set) {
    std::string error;
    if (!LabelSetFitsField(*set, *f, error)) {
      core::ErrorMsg(ui_, error);
      return;
    }
  }
  f->FValueLabel = Cut(entry, 40);
  f->FValueLabelRec = set;
}

void CheckEditorSession::toggleMustEnter() { setMustEnter(!mustEnter()); }
void CheckEditorSession::toggleRepeat() { setRepeat(!repeat()); }

// FValueLabelRec is left out, because the label set belongs to this data file and the clipboard
// can outlive it; the name alone travels.
void CheckEditorSession::copyChecks() {
  const core::TeField* f = field();
  if (!f) return;
  CheckClipboard& c = ChecksClipboard();
  c.empty = false;
  c.FNoEnter = f->FNoEnter;
  c.FLegal = f->FLegal;
  c.FValueLabel = f->FValueLabel;
  c.FRangeDefined = f->FRangeDefined;
  c.FMin = f->FMin;
  c.FMax = f->FMax;
  c.FJumps = f->FJumps;
  c.FJumpResetChar = f->FJumpResetChar;
  c.FMustEnter = f->FMustEnter;
  c.FRepeat = f->FRepeat;
  c.FConfirm = f->FConfirm;
  c.FTypeComments = f->FTypeComments;
  c.FTypeColour = f->FTypeColour;
  c.FTypeCommentField = f->FTypeCommentField;
}

void CheckEditorSession::insertChecks() {
  core::TeField* f = field();
  const CheckClipboard& c = ChecksClipboard();
  if (!f || c.empty) return;
  // Range, legal values and labels only where the values suit this field's type.
  bool legalFits = true;
  std::vector<std::string> items = SplitBoxItems(c.FLegal);
  // The range item is no value of the field's type, so its ends are tested instead, leaving out
  // open ones: 1-5,9 is tested as 9, 1 and 5.
  if (c.FRangeDefined && !items.empty()) {
    items.erase(items.begin());
    if (!c.FMin.empty()) items.push_back(c.FMin);
    if (!c.FMax.empty()) items.push_back(c.FMax);
  }
  for (const auto& item : items)
    if (!core::IsCompliant(item, f->Felttype)) legalFits = false;
  // These four settings describe the same rule and must change together; one value that does not
  // fit leaves the field's own four in place.
  if (legalFits) {
    f->FLegal = c.FLegal;
    f->FRangeDefined = c.FRangeDefined;
    f->FMin = c.FMin;
    f->FMax = c.FMax;
  }
  f->FNoEnter = c.FNoEnter;
  f->FValueLabel = c.FValueLabel;
  f->FValueLabelRec.reset();  // the name is enough for writing
  f->FJumps = c.FJumps;
  f->FJumpResetChar = c.FJumpResetChar;
  f->FMustEnter = c.FMustEnter;
  f->FRepeat = c.FRepeat;
  f->FConfirm = c.FConfirm;
  f->FTypeComments = c.FTypeComments;
  f->FTypeColour = c.FTypeColour;
  f->FTypeCommentField = c.FTypeCommentField;
  markModified();
}

// Resets the settings that copyChecks takes, after copying them. A setting added to one of
// copyChecks, insertChecks and cutChecks has to be added to all three.
void CheckEditorSession::cutChecks() {
  core::TeField* f = field();
  if (!f) return;
  copyChecks();
  f->FNoEnter = f->FRangeDefined = f->FMustEnter = f->FRepeat = f->FConfirm = f->FTypeComments = false;
  f->FLegal.clear();
  f->FValueLabel.clear();
  f->FValueLabelRec.reset();
  f->FMin.clear();
  f->FMax.clear();
  f->FJumps.clear();
  f->FJumpResetChar = 0;
  f->FTypeColour = 0;
  f->FTypeCommentField = -1;
  markModified();
}

std::string CheckEditorSession::fieldBlockText() const {
  if (field_ < 0) return {};
  const core::TeField& f = *df_.FieldList[static_cast<std::size_t>(field_)];
  std::vector<std::string> lines;
  if (FieldHasChecks(f)) {
    WriteFieldBlock(df_, f, 0, lines);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
  } else {
    // A field without checks gives an empty block, ready to be filled in and passed to
    // applyFieldBlockText.
    lines = {core::Trim(f.FName), "  ", "END"};
  }
  std::string text = JoinLines(lines);
  // Takes off the line break after the last line. The text must hold at least two characters, or
  // the unsigned size would wrap round.
  text.resize(text.size() - 2);
  return text;
}

bool CheckEditorSession::applyFieldBlockText(const std::string& text, std::string& report) {
  if (field_ < 0) return false;
  CheckFileData& data = EnsureCheckData(df_);
  // The field's key is given again by the text, or not at all: free its slot
  // first, and give it back when the text does not read.
  const auto slots = df_.IndexFields;
  const auto unique = df_.IndexIsUnique;
  const auto count = df_.IndexCount;
  // The key number is also kept in each field, so the numbers of all fields are saved along with
  // the slots.
  std::vector<std::uint8_t> keyNumbers;
  for (const auto& f : df_.FieldList) keyNumbers.push_back(f->FIndex);
  // Slots count from 1. If the field holds slot 2 of three, that slot becomes -1 and IndexCount 2,
  // while slots 1 and 3 stay where they are.
  for (int k = 1; k <= core::kMaxKeys; ++k) {
    if (df_.IndexFields[static_cast<std::size_t>(k)] == field_) {
      df_.IndexFields[static_cast<std::size_t>(k)] = -1;
      df_.IndexIsUnique[static_cast<std::size_t>(k)] = false;
      --df_.IndexCount;
    }
  }
  // One block read is no new revision: no "Revised" stamp for it.
  auto comments = std::move(data.TopComments);
  data.TopComments.reset();
  TCheckObj reader(&ui_);
  reader.ReviseMode = true;
  reader.ShowLines = false;
  bool ok = reader.ParseChecks(df_, text);
  // Put back before the result is tested, so the comments survive a failed read too. The check
  // data is fetched again in case the parse replaced the object that data refers to.
  EnsureCheckData(df_).TopComments = std::move(comments);
  if (!ok) {
    report = reader.ErrorText();
    df_.IndexFields = slots;
    df_.IndexIsUnique = unique;
    df_.IndexCount = count;
    // keyNumbers follows the order of FieldList, so this fits only as long as the parse adds or
    // moves no fields.
    for (std::size_t i = 0; i < df_.FieldList.size(); ++i) df_.FieldList[i]->FIndex = keyNumbers[i];
    return false;
  }
  markModified();
  return true;
}

LabelEditorStart CheckEditorSession::startLabelEdit(const std::string& entry) const {
  static const core::TeField kNoField;
  const core::TeField& f = field_ >= 0 ? *df_.FieldList[static_cast<std::size_t>(field_)] : kNoField;
  // The entry for no label goes on as an empty name. With no field shown a default field stands
  // in, because StartLabelEdit needs one either way.
  return StartLabelEdit(df_, entry == kNoneEntry() ? std::string() : entry, f);
}

std::string CheckEditorSession::applyLabelEdit(const LabelEdit& edit, const std::string& openedName) {
  core::TeField* f = field();
  // These outcomes return before markModified, so an edit that changed nothing does not mark the
  // checks as modified.
  if (!f || edit.outcome == LabelOutcome::Unchanged || edit.outcome == LabelOutcome::Refused) return {};
  markModified();
  return ApplyLabelEdit(ui_, df_, *f, edit, openedName);
}

bool CheckEditorSession::save(bool keepBackup) {
  SaveCheckResult r = SaveCheckFile(df_, keepBackup);
  if (!r.ok) {
    core::ErrorMsg(ui_, r.error);
    return false;
  }
  // Cleared only after a successful write, so a failed save leaves the changes marked as pending.
  // The first save may have created the file, hence HasCheckFile.
  modified_ = false;
  df_.HasCheckFile = true;
  return true;
}

}  // namespace quendra::checks
