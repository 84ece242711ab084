#include "exchange/record_walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "core/crypto/crypto.h"
#include "core/error.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/record_filter.h"

namespace quendra::exchange {

bool IsWholeNumber(const std::string& text) {
  const std::string t = core::Trim(text);
  if (t.empty()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') continue;
    if ((c == '+' || c == '-') && i == 0) continue;
    return false;
  }
  return true;
}

namespace {

std::int32_t NumberOr(const std::string& text, std::int32_t fallback) {
  if (!IsWholeNumber(text)) return fallback;
  const std::string t = core::Trim(text);
  if (t == "+" || t == "-") return fallback;
  try {
    long long v = std::stoll(t);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
  } catch (const std::exception&) {
    return t[0] == '-' ? INT32_MIN : INT32_MAX;  // too many digits
  }
}

// Record reading for the walk: a large buffer for file order, one record at a
// time for index order, where every read goes elsewhere in the file. Values
// are cut out of the record bytes into the fields' existing strings, so the
// common path allocates nothing (the same values as core::FieldsFromRecord:
// trimmed of blanks and control characters, encrypted ones decrypted).
class WalkReader {
 public:
  WalkReader(core::TDatafileInfo& df, bool randomAccess, const std::vector<const core::TeField*>* onlyFields)
      : df_(df), reader_(core::RecReader::Open(df, randomAccess ? std::max<std::size_t>(df.RecLength, 4096)
                                                                : std::size_t{1} << 20)) {
    data_.resize(df.DataLength);
    std::uint32_t pos = 0;
    for (auto& f : df.FieldList) {
      if (f->Felttype == core::ftQuestion) continue;
      // A value within one line of the record is read in place; one that runs
      // over a line end is read from the joined data characters.
      const std::uint32_t line = pos / core::kRecLineLength;
      const bool oneLine = f->FLength == 0 || (pos + f->FLength - 1) / core::kRecLineLength == line;
      const bool wanted = !onlyFields || std::find(onlyFields->begin(), onlyFields->end(), f.get()) != onlyFields->end();
      if (!wanted) {
        pos += f->FLength;
        continue;
      }
      fields_.push_back({f.get(), oneLine ? pos + 3 * line : pos, f->FLength, oneLine,
                         f->Felttype == core::ftCrypt && !df.Key.empty()});
      if (!oneLine) spansLines_ = true;
      pos += f->FLength;
    }
    layoutFits_ = pos <= df.DataLength && df.RecLength >= 3;
  }
  bool ok() const { return reader_ != nullptr; }

  void Read(std::int32_t n) {
    if (reader_->Current() != n - 1) reader_->Seek(n);
    const char* record = n <= df_.NumRecords ? reader_->Next() : nullptr;
    if (!record || !layoutFits_) throw core::CoreError(20464, core::GetText(20464));
    for (std::uint32_t done = 0; spansLines_ && done < df_.DataLength;) {
      const std::uint32_t take = std::min<std::uint32_t>(core::kRecLineLength, df_.DataLength - done);
      std::memcpy(data_.data() + done, record + done + 3 * (done / core::kRecLineLength), take);
      done += take;
    }
    for (const Slot& s : fields_) {
      const char* b = (s.inPlace ? record : data_.data()) + s.pos;
      const char* e = b + s.length;
      while (b < e && static_cast<unsigned char>(*b) <= ' ') ++b;
      while (e > b && static_cast<unsigned char>(e[-1]) <= ' ') --e;
      s.field->FFieldText.assign(b, static_cast<std::size_t>(e - b));
      if (s.decrypt) s.field->FFieldText = core::DecryptText(s.field->FFieldText, df_.Key.str());
    }
    df_.CurRecDeleted = record[df_.RecLength - 3] == '?';
    df_.CurRecord = n;
    df_.CurRecModified = false;
  }

 private:
  struct Slot {
    core::TeField* field;
    std::uint32_t pos, length;  // in the record bytes when inPlace, else in data_
    bool inPlace;
    bool decrypt;
  };
  core::TDatafileInfo& df_;
  std::unique_ptr<core::RecReader> reader_;
  std::vector<Slot> fields_;
  std::string data_;
  bool spansLines_ = false;
  bool layoutFits_ = true;
};

}  // namespace

RecordSelection SelectRecords(const core::TDatafileInfo& df, const ExportOptions& options) {
  RecordSelection s;
  s.from = 1;
  s.to = df.NumRecords;
  if (!options.allRecords) {
    s.from = NumberOr(options.fromRecord, 1);
    s.to = NumberOr(options.toRecord, df.NumRecords);
  }
  s.filterActive = options.useFilter && !core::Trim(options.filterText).empty();
  s.filterText = s.filterActive ? options.filterText : std::string();
  s.indexOrder = options.useIndexOrder && df.IndexCount > 0;
  s.skipDeleted = options.skipDeleted;
  return s;
}

WalkTexts ExportWalkTexts() {
  WalkTexts t;
  t.progressCaption = core::GetText(25626);
  t.stepText = [](std::int64_t i, std::int64_t) {
    return core::Format(core::GetText(25628), {std::to_string(i)});
  };
  t.abortQuestion = core::GetText(25624);
  return t;
}

WalkResult WalkRecords(core::Interaction& ui, core::TDatafileInfo& df, const RecordSelection& selection,
                       const WalkTexts& texts, const std::function<void()>& visit) {
  WalkResult result;
  const std::int32_t count = df.NumRecords;

  if (selection.indexOrder) {
    if (!df.Index && !core::OpenIndex(ui, df)) {
      result.status = WalkStatus::Failed;
      return result;
    }
    core::SortByIndex(df);
  }
  WalkReader reader(df, selection.indexOrder, selection.filterActive ? nullptr : selection.onlyFields);
  if (!reader.ok()) {
    core::ErrorMsg(ui, core::Format(core::GetText(20108), {df.RecFileName}));
    result.status = WalkStatus::Failed;
    return result;
  }
  std::optional<RecordFilter> filter;
  if (selection.filterActive) filter.emplace(df, selection.filterText);

  ui.progressBegin(texts.progressCaption, count < 3 ? 2 : count - 2);
  struct ProgressEnd {
    core::Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui};

  // In file order with the range on record numbers, positions outside the
  // range can hold no included record: they are passed over unread.
  std::int32_t first = 1, last = count;
  if (!selection.indexOrder || selection.rangeRule == RangeRule::Position) {
    first = std::max(first, selection.from);
    last = std::min(last, selection.to);
  }
  bool cancelArmed = true;
  for (std::int32_t i = first; i <= last; ++i) {
    try {
      if (core::IsProgressStep(count, i))
        ui.progressStep(i, texts.stepText ? texts.stepText(i, count) : std::string());
      const std::int32_t recordNo = selection.indexOrder ? core::SortedRecordAt(df, i) : i;
      if (selection.rangeRule == RangeRule::Position || (recordNo >= selection.from && recordNo <= selection.to)) {
        reader.Read(recordNo);
        bool include = !(selection.skipDeleted && df.CurRecDeleted);
        // The filter runs on every record it may select, deleted ones too,
        // so a filter that is not a condition stops at the first record.
        if (filter && !filter->Accepts()) include = false;
        if (include) {
          visit();
          ++result.included;
        }
      }
    } catch (const ExportError& e) {
      core::ErrorMsg(ui, e.what());
      result.status = WalkStatus::Failed;
      return result;
    } catch (const std::exception& e) {
      core::ErrorMsg(ui, core::Format(core::GetText(25644), {std::to_string(i)}) + "\r" + e.what());
      result.status = WalkStatus::Failed;
      return result;
    }
    // Asked once per cancel request: a flag that stays set after No is not asked again.
    if (!ui.cancelRequested()) {
      cancelArmed = true;
    } else if (cancelArmed) {
      cancelArmed = false;
      if (core::WarningYesNo(ui, texts.abortQuestion) == core::mbYes) {
        result.status = WalkStatus::Cancelled;
        return result;
      }
    }
  }
  return result;
}

}  // namespace quendra::exchange
