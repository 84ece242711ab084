/*
 * Turns typed search criteria into tests and walks the records of a data file for the first one
 * that passes them all. ParseCriteria fills the criteria in the options; SearchDataFile then
 * answers from the key index when its slots hold whole values, else from raw record blocks of the
 * data stream. Both routes judge values through Matcher and CriterionMatches. A hit is stored in
 * startRecord, from which a repeated search goes on. The find commands leave the current record
 * first, then search and show the hit on the form.
 */
#include "entry/record_search.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/crypto/crypto.h"
#include "core/error.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/entry_session.h"
#include "entry/run_flags.h"

namespace quendra::entry {

using core::TeField;
using core::TDatafileInfo;

namespace {

// Cuts blanks and control characters at both ends. The unsigned cast keeps bytes above 127 from
// counting as negative and being cut. The result views the same memory as the argument, which
// Matcher::test relies on to find a value inside scratch.
std::string_view TrimView(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (b < e && static_cast<unsigned char>(v[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(v[e - 1]) <= ' ') --e;
  return v.substr(b, e - b);
}

// Folds only a to z; other bytes, accented letters among them, pass unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A number as stored ("." or "," as the decimal mark); blank or unreadable text counts as 0.
double NumberOf(std::string_view v) {
  // The text is copied so that a decimal comma can become a point, as from_chars knows only the
  // point: "12,5" gives 12.5. from_chars also takes no leading plus sign, so that is stepped over.
  // At most 64 characters are looked at.
  char buf[64];
  std::size_t n = std::min(v.size(), sizeof buf);
  for (std::size_t i = 0; i < n; ++i) buf[i] = v[i] == ',' ? '.' : v[i];
  const char* b = buf;
  if (n > 0 && *b == '+') ++b;
  double out = 0;
  auto [p, ec] = std::from_chars(b, buf + n, out);
  return ec == std::errc() ? out : 0.0;
}

std::string WildcardMessage(const std::string& criterion) {
  return core::Format(core::GetText(22410), {criterion}) + "\r*abcd\r*abcd*\rabcd*";
}

// Where the fields of a record start, as data characters (line ends not counted).
std::vector<std::uint32_t> DataPositions(const TDatafileInfo& df) {
  // Question fields take no room in the record. A field of length 3, a question and a field of
  // length 5 get the positions 0, 3 and 3.
  std::vector<std::uint32_t> out(df.FieldList.size(), 0);
  std::uint32_t pos = 0;
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    out[i] = pos;
    if (df.FieldList[i]->Felttype != core::ftQuestion) pos += df.FieldList[i]->FLength;
  }
  return out;
}

// The criteria prepared for testing raw record bytes: where each field lies
// and room to gather a field that runs over a line end.
struct PreparedCriterion {
  // Points into the criteria of the options, so that vector must not change while a Matcher uses
  // it.
  const TCrites* crit;
  int type;
  std::uint32_t dataPos;
  std::uint32_t length;
  int key;
  std::string scratch;
};

class Matcher {
 public:
  // Holds references to the data file and the options, which must both outlive the matcher. A
  // criterion with a field number outside FieldList makes at() throw here, before any record is
  // read.
  Matcher(const TDatafileInfo& df, const TFindByExOptions& options) : df_(df), options_(options) {
    const std::vector<std::uint32_t> positions = DataPositions(df);
    for (const TCrites& c : options.criteria) {
      const TeField& f = *df.FieldList.at(static_cast<std::size_t>(c.field));
      PreparedCriterion p{&c, f.Felttype, positions[static_cast<std::size_t>(c.field)], f.FLength, f.FIndex, {}};
      // Room for the whole field and some more, so that gathering and folding need not allocate
      // for record after record.
      p.scratch.reserve(std::max<std::size_t>(f.FLength, 32) + 8);
      prepared_.push_back(std::move(p));
    }
  }

  // The criteria against the RecLength bytes of a record.
  bool recordMatches(const char* record) {
    for (PreparedCriterion& p : prepared_) {
      std::string_view value = fieldText(record, p);
      if (!test(p, value)) return false;
    }
    return true;
  }

  // The criteria against the key slots of record r.
  bool slotsMatch(std::int32_t r) {
    // Reads the index without testing that there is one, so call it only after IndexCanAnswer has
    // returned true.
    for (PreparedCriterion& p : prepared_)
      if (!test(p, df_.Index->Slot(p.key, r))) return false;
    return true;
  }

 private:
  std::string_view fieldText(const char* record, PreparedCriterion& p) {
    const std::uint32_t first = p.dataPos, len = p.length;
    std::string_view raw;
    // Must come before the line test: with first and len both 0, first + len - 1 would wrap round
    // to a huge unsigned number.
    if (len == 0) return {};
    if (first / core::kRecLineLength == (first + len - 1) / core::kRecLineLength) {
      raw = std::string_view(record + first + 3 * (first / core::kRecLineLength), len);
    } else {
      p.scratch.clear();
      // Gathers the field one character at a time, leaving out the line end. With lines of 10
      // characters, position 9 is byte 9 and position 10 is byte 13.
      for (std::uint32_t d = first; d < first + len; ++d) p.scratch += record[d + 3 * (d / core::kRecLineLength)];
      raw = p.scratch;
    }
    // Without a key the stored text is compared as it is. DecryptText gets its own copy of the
    // text, because raw may be a view of the scratch that the result overwrites.
    if (p.type == core::ftCrypt && !df_.Key.empty()) {
      // Encrypted values have to be decoded; rare enough to afford a copy.
      p.scratch = core::DecryptText(std::string(TrimView(raw)), df_.Key.str());
      raw = p.scratch;
    }
    return raw;
  }

  bool test(PreparedCriterion& p, std::string_view value) {
    value = TrimView(value);
    // Values without lower case letters skip the folding, and so the copy into scratch.
    if (!options_.caseSensitive) {
      bool hasLower = false;
      for (char c : value) hasLower = hasLower || (c >= 'a' && c <= 'z');
      if (hasLower) {
        const char* own = p.scratch.data();
        std::size_t off = 0;
        // A gathered or decrypted value already lies in scratch, perhaps behind blanks that
        // trimming left out. With scratch "  ab" the value starts at offset 2, and folding there
        // gives "AB" without moving anything.
        if (value.data() >= own && value.data() < own + p.scratch.size()) {
          off = static_cast<std::size_t>(value.data() - own);  // already gathered: fold in place
        } else {
          p.scratch.assign(value.data(), value.size());
        }
        for (std::size_t i = 0; i < value.size(); ++i) p.scratch[off + i] = Upper(p.scratch[off + i]);
        value = std::string_view(p.scratch.data() + off, value.size());
      }
    }
    // Compared as case sensitive in either mode, since the value has been folded above. This needs
    // criterion text already in upper case, which ParseCriterion provides when case does not
    // matter and AutoSearch in every case.
    return CriterionMatches(*p.crit, p.type, value, true);
  }

  const TDatafileInfo& df_;
  const TFindByExOptions& options_;
  std::vector<PreparedCriterion> prepared_;
};

// Blocks of whole records read from the data stream, in either direction,
// into one buffer that is reused.
class RecordBlocks {
 public:
  explicit RecordBlocks(const TDatafileInfo& df) : df_(df) {
    // A block is about 1 MB: records of 100 bytes give 1048576 / 100 = 10485 per block. A longer
    // record than that still gets a block of one, and the inner max keeps a RecLength of 0 from
    // dividing by zero.
    perBlock_ = std::max<std::int32_t>(1, static_cast<std::int32_t>((1u << 20) / std::max<std::uint32_t>(df.RecLength, 1)));
    buffer_.resize(static_cast<std::size_t>(perBlock_) * df.RecLength);
    // Without a stream the size is -1, so load throws instead of reading.
    fileSize_ = df.DataStream ? df.DataStream->Size() : -1;
  }

  // The pointer is good only until a call loads another block, as all blocks share one buffer.
  // count_ starts at 0, so the first call always loads.
  const char* record(std::int32_t r, bool backward) {
    if (r < first_ || r >= first_ + count_) load(r, backward);
    return buffer_.data() + static_cast<std::size_t>(r - first_) * df_.RecLength;
  }

 private:
  void load(std::int32_t r, bool backward) {
    // Going backward, r becomes the last record of the block, so the records asked for next are in
    // it too. With 200 per block, r = 500 loads 301 to 500 backward but 500 to 699 forward. Near
    // the start the block begins at 1 and may reach past r.
    std::int32_t first = backward ? std::max<std::int32_t>(1, r - perBlock_ + 1) : r;
    std::int32_t last = std::min(df_.NumRecords, first + perBlock_ - 1);
    // Widened to 64 bits before multiplying, so positions in large files do not overflow.
    std::int64_t pos = df_.Offset + static_cast<std::int64_t>(first - 1) * df_.RecLength;
    std::size_t want = static_cast<std::size_t>(last - first + 1) * df_.RecLength;
    std::int64_t there = fileSize_ - pos;
    std::size_t take = want;
    // The last record may lack its final CR LF.
    if (last == df_.NumRecords && there < static_cast<std::int64_t>(want) &&
        there >= static_cast<std::int64_t>(want) - 2)
      take = static_cast<std::size_t>(there);
    if (!df_.DataStream || there < static_cast<std::int64_t>(take) ||
        !df_.DataStream->ReadAt(pos, buffer_.data(), take)) {
      // The failed read may have overwritten part of the buffer, so the block loaded before must
      // no longer count as present.
      count_ = 0;
      throw core::CoreError(20464, core::GetText(20464));
    }
    if (take < want) std::memcpy(buffer_.data() + take, "\r\n", want - take);
    first_ = first;
    count_ = last - first + 1;
  }

  const TDatafileInfo& df_;
  std::int32_t perBlock_ = 1;
  std::vector<char> buffer_;
  std::int64_t fileSize_ = -1;
  std::int32_t first_ = 0, count_ = 0;
};

// The records in the order a search examines them: one or two runs.
struct Run {
  std::int32_t from, to;  // inclusive; from > to goes backwards
};

// Start and count set the order. With 10 records and start 4, Forward gives 5 to 10, Backward
// gives 3 to 1, and All gives 5 to 10 and then 1 to 4, so the start record itself comes last.
// Forward from record 10 and Backward from record 1 begin again at the other end. A start outside
// 1 to count, or NewRecord, takes the whole file.
std::vector<Run> SearchOrder(std::int32_t start, std::int32_t count, SearchDirection direction) {
  const bool fromNew = start == core::NewRecord || start < 1 || start > count;
  if (direction == SearchDirection::Backward) {
    std::int32_t first = fromNew ? count : (start > 1 ? start - 1 : count);
    return {{first, 1}};
  }
  std::int32_t first = fromNew ? 1 : (start < count ? start + 1 : 1);
  if (direction == SearchDirection::Forward || first == 1) return {{first, count}};
  return {{first, count}, {1, first - 1}};
}

bool IsDeleted(const TDatafileInfo& df, std::int32_t r) {
  char mark = 0;
  // The deletion mark stands just before the closing CR LF, three bytes from the end of the
  // record. It is read on its own here because the key search loads no record blocks.
  std::int64_t pos = df.Offset + static_cast<std::int64_t>(r - 1) * df.RecLength + df.RecLength - 3;
  if (!df.DataStream || !df.DataStream->ReadAt(pos, &mark, 1)) throw core::CoreError(20464, core::GetText(20464));
  return mark == '?';
}

// Key search: the records whose slots match, candidates taken from the
// lookup of an equal criterion when there is one.
std::int32_t SearchIndex(const TDatafileInfo& df, const TFindByExOptions& options, const std::vector<Run>& runs) {
  Matcher matcher(df, options);
  const TCrites* lookup = nullptr;
  // Only an Equal criterion names one whole key to look up. A "." also matches blank values in
  // CriterionMatches, so looking up that one key could miss hits; blank text is left to the slot
  // scan as well.
  for (const TCrites& c : options.criteria)
    if (c.op == SearchOperator::Equal && !c.text.empty() && c.text != ".") {
      lookup = &c;
      break;
    }
  // The slots are tested first, so the file is read for a deletion mark only when the record
  // matches otherwise.
  auto accept = [&](std::int32_t r) {
    return matcher.slotsMatch(r) && !(options.ignoreDeleted && IsDeleted(df, r));
  };
  for (const Run& run : runs) {
    const bool backward = run.from > run.to;
    if (lookup != nullptr) {
      const TeField& f = *df.FieldList[static_cast<std::size_t>(lookup->field)];
      const std::string key = core::Trim(core::KeyText(f.Felttype, lookup->text));
      auto dir = backward ? core::FindDirection::Backward : core::FindDirection::Forward;
      // The lookup only proposes records: each must still pass the other criteria in accept.
      // FindKey is not told where the run ends, so a record beyond run.to ends the loop here.
      for (std::int32_t r = core::FindKey(df, f.FIndex, key, dir, run.from);
           r > 0 && (backward ? r >= run.to : r <= run.to);
           r = core::FindKey(df, f.FIndex, key, dir, backward ? r - 1 : r + 1)) {
        if (accept(r)) return r;
      }
      continue;
    }
    const std::int32_t step = backward ? -1 : 1;
    // The end is tested after the record, so run.to is examined too and one loop serves both
    // directions.
    for (std::int32_t r = run.from;; r += step) {
      if (accept(r)) return r;
      if (r == run.to) break;
    }
  }
  return -1;
}

// RAII end of the progress window.
struct ProgressGuard {
  // Set only once progressBegin has been called, so that progressEnd is never sent without it. The
  // destructor also covers a cancelled search and an exception from an unreadable block.
  core::Interaction* ui = nullptr;
  ~ProgressGuard() {
    if (ui) ui->progressEnd();
  }
};

}  // namespace

// Splits typed text into operator, text and number. Returns the message to show when it cannot be
// used, and then leaves out untouched. Example: ">= 5" has the operator ">" and the text "= 5",
// which a number field rejects unless IsValidFloat accepts it.
std::optional<std::string> ParseCriterion(const TeField& field, const std::string& typed, bool caseSensitive,
                                          bool wholeWordsOnly, TCrites& out) {
  std::string c = core::Trim(typed);
  if (!caseSensitive) c = core::UpperCase(c);
  const std::string asTyped = c;
  SearchOperator op = SearchOperator::Equal;
  // Tested before the single signs, else "<>5" would be read as less than ">5".
  if (c.rfind("<>", 0) == 0) {
    op = SearchOperator::NotEqual;
    c.erase(0, 2);
  } else if (!c.empty() && (c[0] == '=' || c[0] == '<' || c[0] == '>')) {
    op = c[0] == '=' ? SearchOperator::Equal : c[0] == '<' ? SearchOperator::Less : SearchOperator::Greater;
    c.erase(0, 1);
  }
  c = core::Trim(c);
  const std::size_t stars = static_cast<std::size_t>(std::count(c.begin(), c.end(), '*'));
  if (stars > 0) {
    // Stars may stand only at the ends, and some text must remain. "*abc*" has 2 stars and 2 at
    // the edges, so it becomes Contains "abc". "ab*c" has 1 star but none at an edge and is
    // refused. A lone "*" is both lead and tail but counts once, and is refused because nothing is
    // left.
    const bool lead = c.front() == '*', tail = c.back() == '*';
    const std::size_t edge = (lead ? 1u : 0u) + (tail && c.size() > 1 ? 1u : 0u);
    if (op != SearchOperator::Equal || stars != edge || c.size() <= edge) return WildcardMessage(asTyped);
    op = lead && tail ? SearchOperator::Contains : lead ? SearchOperator::EndsWith : SearchOperator::BeginsWith;
    c = c.substr(lead ? 1 : 0, c.size() - edge);
  } else if (op == SearchOperator::Equal && !wholeWordsOnly && !c.empty() && c != ".") {
    op = SearchOperator::Contains;
  }
  double number = 0;
  // A number field needs a valid number after the operator, or "." alone. In a text field the text
  // may be blank: "=" with whole words finds empty values, and "<>" finds filled ones.
  if (core::IsNumericType(field.Felttype) && c != ".") {
    if (c.empty() || !core::IsValidFloat(c)) return core::Format(core::GetText(22412), {asTyped});
    number = core::TextToFloat(c);
  }
  out.op = op;
  out.text = c;
  out.number = number;
  return std::nullopt;
}

std::optional<CriteriaError> ParseCriteria(const TDatafileInfo& df, const std::vector<CriterionRow>& rows,
                                           TFindByExOptions& options) {
  // Cleared first, so a failing row leaves the options with no criteria at all rather than some of
  // them. The new ones are gathered in found and moved over only when all rows have been read.
  options.criteria.clear();
  options.allKeys = false;
  std::vector<TCrites> found;
  for (std::size_t row = 0; row < rows.size() && found.size() < kMaxSearchCriteria; ++row) {
    const std::string name = core::Trim(rows[row].field);
    if (name.empty()) continue;
    auto fail = [&](std::string message) { return CriteriaError{static_cast<int>(row), std::move(message)}; };
    const int n = df.GetFieldNumber(name);
    // A question field has no data in the record, so it is refused with the same message as an
    // unknown name.
    if (n < 0 || df.FieldList[static_cast<std::size_t>(n)]->Felttype == core::ftQuestion)
      return fail(core::GetText(22708) + ": " + name);
    if (core::Trim(rows[row].criterion).empty()) return fail(core::Format(core::GetText(22408), {name}));
    TCrites c;
    c.field = n;
    if (auto error = ParseCriterion(*df.FieldList[static_cast<std::size_t>(n)], rows[row].criterion,
                                    options.caseSensitive, options.wholeWordsOnly, c))
      return fail(*error);
    found.push_back(std::move(c));
  }
  options.criteria = std::move(found);
  options.allKeys = IndexCanAnswer(df, options.criteria);
  return std::nullopt;
}

bool CriterionMatches(const TCrites& c, int fieldType, std::string_view v, bool caseSensitive) {
  auto eq = [caseSensitive](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && (caseSensitive || Upper(a[i]) != Upper(b[i]))) return false;
    return true;
  };
  const std::string_view t = c.text;
  switch (c.op) {
    // A "." stands for an empty value as well as for itself. NotEqual is the exact opposite, so
    // "<>." leaves out both.
    case SearchOperator::Equal: return eq(v, t) || (v.empty() && t == ".");
    case SearchOperator::NotEqual: return !eq(v, t) && !(v.empty() && t == ".");
    case SearchOperator::Greater:
    case SearchOperator::Less: {
      int order;
      // Compared by value, so 9 comes before 10, which text order would reverse. An empty value
      // counts as 0 and therefore passes "<5".
      if (core::IsNumericType(fieldType)) {
        const double a = NumberOf(v);
        order = a < c.number ? -1 : a > c.number ? 1 : 0;
      } else if (caseSensitive) {
        order = v.compare(t);
      } else {
        order = 0;
        for (std::size_t i = 0; i < std::min(v.size(), t.size()) && order == 0; ++i)
          order = static_cast<unsigned char>(Upper(v[i])) - static_cast<unsigned char>(Upper(t[i]));
        // When one text begins with the other the shorter comes first, so "AB" is less than "ABC".
        if (order == 0) order = v.size() < t.size() ? -1 : v.size() > t.size() ? 1 : 0;
      }
      return c.op == SearchOperator::Greater ? order > 0 : order < 0;
    }
    case SearchOperator::BeginsWith: return v.size() >= t.size() && eq(v.substr(0, t.size()), t);
    case SearchOperator::EndsWith: return v.size() >= t.size() && eq(v.substr(v.size() - t.size()), t);
    case SearchOperator::Contains:
      if (t.size() > v.size()) return false;
      for (std::size_t i = 0; i + t.size() <= v.size(); ++i)
        if (eq(v.substr(i, t.size()), t)) return true;
      return false;
  }
  return false;
}

bool IndexCanAnswer(const TDatafileInfo& df, const std::vector<TCrites>& criteria) {
  // An index with fewer records than the data file has no slots for the last ones, and a search
  // through it would miss them.
  if (criteria.empty() || !df.Index || df.Index->records() < df.NumRecords) return false;
  for (const TCrites& c : criteria) {
    const TeField& f = *df.FieldList.at(static_cast<std::size_t>(c.field));
    // Key numbers run from 1 to IndexCount; a field outside that range has no slot to compare.
    if (f.FIndex < 1 || f.FIndex > df.IndexCount) return false;
    if (df.IndexFields[f.FIndex] != c.field) return false;
    // Dates are kept as day numbers, encrypted values cut to 21 characters,
    // other values to 30: such slots cannot answer for the whole value.
    if (core::IsDateType(f.Felttype)) return false;
    if (f.Felttype == core::ftCrypt ? f.FCryptEntryLength > 21 || f.FLength > 21 : f.FLength > core::kKeyTextLength)
      return false;
  }
  return true;
}

// Returns the first match in search order. An unreadable record throws CoreError, so callers need
// to catch it.
SearchResult SearchDataFile(core::Interaction& ui, TDatafileInfo& df, TFindByExOptions& options, bool progress) {
  SearchResult result;
  if (options.criteria.empty() || df.NumRecords <= 0) return result;
  const std::vector<Run> runs = SearchOrder(options.startRecord, df.NumRecords, options.direction);
  std::int32_t hit = -1;
  // allKeys was worked out when the criteria were set, and records may have been added since, so
  // the index is asked again.
  if (options.allKeys && IndexCanAnswer(df, options.criteria)) {
    hit = SearchIndex(df, options, runs);
  } else {
    Matcher matcher(df, options);
    RecordBlocks blocks(df);
    ProgressGuard guard;
    // Gives about twenty progress steps: 1000 records report every 50. Small files use a fixed 20,
    // which also keeps the divisor below from becoming 0.
    const std::int32_t step = df.NumRecords < 61 ? 20 : df.NumRecords / 20;
    if (progress) {
      ui.progressBegin(core::GetText(22400), df.NumRecords);
      guard.ui = &ui;
    }
    std::int32_t examined = 0;
    for (const Run& run : runs) {
      const bool backward = run.from > run.to;
      const std::int32_t dir = backward ? -1 : 1;
      for (std::int32_t r = run.from;; r += dir) {
        const char* record = blocks.record(r, backward);
        if (!(options.ignoreDeleted && record[df.RecLength - 3] == '?') && matcher.recordMatches(record)) {
          hit = r;
          break;
        }
        // Counts across both runs, so the progress does not start again when the search wraps. A
        // cancel request is looked at only at these steps.
        if (progress && ++examined % step == 0) {
          ui.progressStep(examined, core::Format(core::GetText(22404), {std::to_string(r)}));
          if (ui.cancelRequested()) {
            result.outcome = SearchOutcome::Aborted;
            return result;
          }
        }
        if (r == run.to) break;
      }
      if (hit > 0) break;
    }
  }
  if (hit > 0) {
    result.outcome = SearchOutcome::Found;
    result.record = hit;
    // Moved only on a hit; a failed or cancelled search leaves the start where it was.
    options.startRecord = hit;
  }
  return result;
}

// --- Commands ---

bool BeginFind(EntrySession& session, core::Interaction& ui) {
  if (session.datafile().NumRecords <= 0) {
    core::InfoMsg(ui, "The data file has no records to search.");
    return false;
  }
  // Cleared before leaving the record and tested afterwards, so only a move made while leaving
  // stops the search.
  Flags().commandMoved = false;
  return session.leaveCurrentRecord() && !Flags().commandMoved;
}

void RunFind(EntrySession& session, core::Interaction& ui, TFindByExOptions& options) {
  core::TDatafileInfo& df = session.datafile();
  session.setSearchDefined(!options.criteria.empty());
  if (options.criteria.empty()) return;
  // The search goes on from the record on the form, not from the last hit, so moving about between
  // two finds changes where the next one begins.
  options.startRecord = df.CurRecord;
  SearchResult result;
  try {
    result = SearchDataFile(ui, df, options, true);
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
    return;
  }
  if (result.outcome == SearchOutcome::Found)
    session.showRecord(result.record);
  else if (result.outcome == SearchOutcome::NotFound)
    core::InfoMsg(ui, core::GetText(22402));
  // Aborted: the start record stays on the form.
}

void FindRecordCommand(EntrySession& session, core::Interaction& ui, TFindByExOptions& options,
                       const AskCriteria& askCriteria) {
  if (!BeginFind(session, ui)) return;
  // A cancelled dialog keeps the last search for Find again.
  const TFindByExOptions before = options;
  // The dialog begins with no criteria and direction All; the other options carry over from the
  // last search.
  options.criteria.clear();
  options.direction = SearchDirection::All;
  if (!askCriteria || !askCriteria(options)) {
    options = before;
    return;
  }
  RunFind(session, ui, options);
}

void FindAgainCommand(EntrySession& session, core::Interaction& ui, TFindByExOptions& options) {
  // Unlike BeginFind, this gives no message when there are no records.
  if (options.criteria.empty() || session.datafile().NumRecords <= 0) return;
  Flags().commandMoved = false;
  if (!session.leaveCurrentRecord() || Flags().commandMoved) return;
  RunFind(session, ui, options);
}

void AutoSearch(EntrySession& session, core::Interaction& ui, int field, const PickRecord& pickRecord) {
  core::TDatafileInfo& df = session.datafile();
  const TeField& f = *df.FieldList.at(static_cast<std::size_t>(field));
  if (df.NumRecords <= 0) return;
  TFindByExOptions options;
  options.direction = SearchDirection::Forward;
  std::vector<std::string> kept;
  // Showing a hit overwrites the field texts, so the typed ones are kept by field position to put
  // them back later.
  for (const auto& each : df.FieldList) kept.push_back(each->FFieldText);
  std::vector<std::string> columns;
  auto addColumn = [&columns](const std::string& name) {
    if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
  };
  if (df.IdNumField >= 0) addColumn(df.FieldList[static_cast<std::size_t>(df.IdNumField)]->FName);
  std::size_t at = 0;
  const std::string& list = f.FAutoFields;
  // FAutoFields is a list of field numbers split by commas. For "2, 7" the first pass takes "2"
  // and moves to position 2, the second takes "7" and moves to 5, past the end. Items that are not
  // whole numbers, or that name no data field, are skipped.
  while (at <= list.size() && options.criteria.size() < kMaxSearchCriteria) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    int n = -1;
    const std::string item = core::Trim(list.substr(at, comma - at));
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    at = comma + 1;
    if (ec != std::errc() || p != item.data() + item.size() || n < 0 ||
        n >= static_cast<int>(df.FieldList.size()) || df.FieldList[static_cast<std::size_t>(n)]->Felttype == core::ftQuestion)
      continue;
    const TeField& cf = *df.FieldList[static_cast<std::size_t>(n)];
    TCrites c;
    c.field = n;
    c.text = core::UpperCase(core::Trim(cf.FFieldText));
    if (core::IsNumericType(cf.Felttype) && core::IsValidFloat(c.text) && !c.text.empty())
      c.number = core::TextToFloat(c.text);
    options.criteria.push_back(std::move(c));
    addColumn(cf.FName);
  }
  if (options.criteria.empty()) return;
  for (int k = 1; k <= df.IndexCount; ++k) {
    const std::int32_t pos = df.IndexFields[static_cast<std::size_t>(k)];
    if (pos >= 0 && pos < static_cast<std::int32_t>(df.FieldList.size()))
      addColumn(df.FieldList[static_cast<std::size_t>(pos)]->FName);
  }
  options.allKeys = IndexCanAnswer(df, options.criteria);

  auto next = [&](std::int32_t from) -> std::int32_t {
    options.startRecord = from;
    SearchResult r = SearchDataFile(ui, df, options, false);
    // A search from the last record starts again at 1, so a hit that is not beyond from has been
    // seen already. Without this test the loops below would go round for ever.
    return r.outcome == SearchOutcome::Found && (from == core::NewRecord || r.record > from) ? r.record : -1;
  };
  try {
    std::int32_t hit = next(core::NewRecord);
    if (hit < 0) return;  // the typed values stay as they are
    if (f.FAutoList && pickRecord) {
      std::vector<std::int32_t> hits;
      for (; hit > 0; hit = next(hit)) hits.push_back(hit);
      // The list reads the hits through the data file's fields: put the
      // new record's state back before anything else happens.
      const std::int32_t current = df.CurRecord;
      const bool deleted = df.CurRecDeleted, modified = df.CurRecModified;
      const std::int32_t picked = pickRecord(hits, columns);
      for (std::size_t j = 0; j < kept.size(); ++j) df.FieldList[j]->FFieldText = kept[j];
      df.CurRecord = current;
      df.CurRecDeleted = deleted;
      df.CurRecModified = modified;
      if (picked > 0 && picked <= df.NumRecords) {
        session.showRecord(picked);
        return;
      }
      return;  // "New" or cancelled: nothing on the form was changed
    }
    // Each hit is shown in turn: Yes stays on it, No goes to the next, and another answer ends the
    // loop.
    for (; hit > 0; hit = next(hit)) {
      session.showRecord(hit);
      const core::Button answer = core::ShowMessageDlg(ui, core::GetText(21702), core::MsgKind::Confirmation,
                                                       core::mbYes | core::mbNo | core::mbCancel);
      if (answer == core::mbYes) return;
      if (answer != core::mbNo) break;
    }
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  }
  // Reached when no hit was accepted or an error was reported: the form goes back to the new
  // record with the typed texts.
  session.restoreNewRecord(kept);
}

std::vector<std::pair<std::string, int>> FieldSelectLines(const TDatafileInfo& df) {
  std::size_t longest = 0;
  bool labelled = false;
  for (const auto& f : df.FieldList) {
    if (f->Felttype == core::ftQuestion) continue;
    longest = std::max(longest, f->FName.size());
    const std::string label = core::Trim(f->FVariableLabel);
    // One label that differs from its field name is enough to give all lines the label form, with
    // names padded to the longest.
    if (!label.empty() && core::UpperCase(label) != core::UpperCase(core::Trim(f->FName))) labelled = true;
  }
  std::vector<std::pair<std::string, int>> lines;
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    const TeField& f = *df.FieldList[i];
    if (f.Felttype == core::ftQuestion) continue;
    std::string line = labelled ? core::LeftJustify(f.FName, static_cast<int>(longest)) + " - " + core::Trim(f.FVariableLabel)
                                : f.FName + "  ";
    if (f.FIndex > 0) line += " (KEY " + std::to_string(f.FIndex) + ")";
    // The field's position goes with the line, as skipped question fields make line and field
    // numbers differ.
    lines.emplace_back(std::move(line), static_cast<int>(i));
  }
  return lines;
}

}  // namespace quendra::entry
