/*
 * Tests the records of a data file against named conditions and builds a text report of the
 * failures. RunConsistencyCheck drives the work: it opens the data file, applies that file's own
 * checks, has ReadConsistencyBlock parse the conditions, compiles those that are not built-in
 * tests, and then walks the records once. Built-in tests go to Checker, which works out its limits
 * from the field definitions when it is constructed, so the checks must be applied before that.
 * Failures gather in the TAssert entries of the block, which Report turns into text after the last
 * record. A StopRun thrown during the walk ends it with a message and no report.
 */
#include "checks/consistency.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "checks/apply_checks.h"
#include "checks/def_var_source.h"
#include "checks/parser.h"
#include "core/clock.h"
#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/values/values.h"
#include "expr/compiled_expression.h"
#include "expr/expression_error.h"

namespace quendra::checks {

namespace fs = std::filesystem;
using core::Format;
using core::GetText;

namespace {

constexpr std::size_t kMaxNameLength = 40;
constexpr std::size_t kMaxConditionLength = 200;

// None marks a condition that is compiled and evaluated as an expression; the other values are
// handled by Checker::Test.
enum class Builtin { None, Range, Legal, RangeLegal, MustEnter };

// Matches the whole expression, with the parentheses that ReadConsistencyBlock puts around each
// condition. The condition checkrange arrives as "(checkrange)" and gives Range, while a built-in
// name combined with anything else gives None and is compiled as an ordinary expression.
Builtin BuiltinOf(const std::string& expression) {
  std::string e = core::UpperCase(expression);
  if (e == "(CHECKRANGE)") return Builtin::Range;
  if (e == "(CHECKLEGAL)") return Builtin::Legal;
  if (e == "(CHECKRANGELEGAL)") return Builtin::RangeLegal;
  if (e == "(CHECKMUSTENTER)") return Builtin::MustEnter;
  return Builtin::None;
}

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Items of a comma text; quoted items lose their quotes.
std::vector<std::string> CommaItems(const std::string& text) {
  // A doubled quote inside a quoted item stands for one quote, and a comma inside quotes does not
  // split. Empty text gives no items, but a trailing comma gives a last empty one: "a," becomes
  // "a" and "".
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        item += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      items.push_back(core::Trim(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty() || !items.empty()) items.push_back(core::Trim(item));
  return items;
}

// What the built-in tests need of one field, worked out once per run.
struct FieldRule {
  // Position in FieldList. It is stored because ftQuestion fields get no rule, so a position in
  // rules_ need not equal the field number.
  std::size_t index = 0;
  int type = 0;
  bool numeric = false, date = false;
  bool rangeDefined = false;
  std::optional<double> minValue, maxValue;  // numbers and dates
  std::string minText, maxText;              // other fields
  std::vector<std::string> legalTexts;
  // Runs parallel to legalTexts. An item that cannot be read as a number or date is nullopt here
  // and therefore matches no value.
  std::vector<std::optional<double>> legalValues;
  std::vector<std::string> labelValues;
  bool hasLabels = false;
  bool mustEnter = false;
};

// Thrown to abandon the whole run with a message for the user. It is caught at the end of
// RunConsistencyCheck, not by the handler for expression errors inside the loop.
struct StopRun {
  std::string message;
};

class Checker {
 public:
  // Takes a snapshot of the field definitions. Settings changed in df afterwards do not reach
  // rules_, while the field texts are read afresh through df_ on each Test call.
  Checker(core::TDatafileInfo& df) : df_(df) {
    for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
      const core::TeField& f = *df.FieldList[i];
      if (f.Felttype == core::ftQuestion) continue;
      FieldRule r;
      r.index = i;
      r.type = f.Felttype;
      r.numeric = core::IsNumericType(f.Felttype);
      r.date = core::IsDateType(f.Felttype);
      r.rangeDefined = f.FRangeDefined;
      r.minText = core::Trim(f.FMin);
      r.maxText = core::Trim(f.FMax);
      // Value looks at type, numeric and date of the rule, so these have to be set before any
      // limit is converted. An empty limit stays nullopt and leaves that side of the range open.
      if (!r.minText.empty()) r.minValue = Value(r, r.minText);
      if (!r.maxText.empty()) r.maxValue = Value(r, r.maxText);
      std::vector<std::string> legal = CommaItems(f.FLegal);
      // With a range defined, the first item of FLegal is the range itself. From "1-5,7,9" only 7
      // and 9 are kept as legal values.
      if (f.FRangeDefined && !legal.empty()) legal.erase(legal.begin());
      for (const std::string& item : legal) {
        r.legalTexts.push_back(item);
        r.legalValues.push_back(Value(r, item));
      }
      if (f.FValueLabelRec) {
        r.hasLabels = true;
        for (const auto& entry : f.FValueLabelRec->items) r.labelValues.push_back(core::Trim(entry.value));
      }
      r.mustEnter = f.FMustEnter;
      rules_.push_back(std::move(r));
    }
  }

  // Adds to `check` the fields of the current record failing `kind`.
  bool Test(Builtin kind, TAssert& check, const std::string& id) {
    bool failed = false;
    for (const FieldRule& r : rules_) {
      const core::TeField& f = *df_.FieldList[r.index];
      std::string v = core::Trim(f.FFieldText);
      std::optional<double> value;
      // For a number or date this either gives a value or throws, which is why *value can be read
      // below without a test whenever v is not empty. It runs for each kind of test, so an
      // unreadable number stops the run even under CHECKMUSTENTER.
      if (!v.empty()) value = CheckedValue(r, f, v);
      bool outOfRange = false, notLegal = false;
      if (!v.empty() && r.rangeDefined) {
        if (r.numeric || r.date) {
          outOfRange = (r.minValue && *r.minValue > *value) || (r.maxValue && *r.maxValue < *value);
        } else {
          // Other fields are compared as text, character by character, so "10" sorts before "9".
          outOfRange = (!r.minText.empty() && r.minText > v) || (!r.maxText.empty() && r.maxText < v);
        }
      }
      if (!v.empty() && (kind == Builtin::Legal || kind == Builtin::RangeLegal)) {
        // An empty list of legal values restricts nothing. Value labels narrow the result further:
        // where a field has both, the value must appear in both.
        bool legal = r.legalTexts.empty();
        for (std::size_t i = 0; i < r.legalTexts.size() && !legal; ++i)
          legal = (r.numeric || r.date) ? (r.legalValues[i] && *r.legalValues[i] == *value) : r.legalTexts[i] == v;
        if (legal && r.hasLabels) {
          legal = false;
          for (const std::string& code : r.labelValues) legal = legal || code == v;
        }
        notLegal = !legal;
      }
      bool fails = false, withValue = true;
      switch (kind) {
        case Builtin::Range: fails = outOfRange; break;
        case Builtin::Legal: fails = notLegal; break;
        // Being inside the range or among the legal values is enough. With range 1 to 5 and legal
        // value 9, the values 3 and 9 pass and 7 fails.
        case Builtin::RangeLegal: fails = outOfRange && notLegal; break;
        case Builtin::MustEnter:
          fails = r.mustEnter && v.empty();
          withValue = false;
          break;
        case Builtin::None: break;
      }
      if (!fails) continue;
      failed = true;
      // A record adds one entry for each failing field, so FailureCount can be larger than the
      // number of failing records.
      AddFailure(check, id + " (" + core::Trim(f.FName) + (withValue ? "=" + v : std::string()) + ")");
    }
    return failed;
  }

  static void AddFailure(TAssert& check, const std::string& entry) {
    if (check.FailureCount > 0) check.FailureList += ", ";
    check.FailureList += entry;
    ++check.FailureCount;
  }

 private:
  // Gives nullopt for text that cannot be converted and for fields that are neither numbers nor
  // dates; a CoreError from the conversion is swallowed. Callers decide whether that matters: the
  // constructor accepts it, CheckedValue stops the run.
  static std::optional<double> Value(const FieldRule& r, const std::string& text) {
    try {
      if (r.numeric) return core::TextToFloat(text);
      if (r.date) {
        std::string t = text;
        if (!core::IsValidDate(t, r.type)) return std::nullopt;
        return core::DateTextToValue(t, r.type);
      }
    } catch (const core::CoreError&) {
    }
    return std::nullopt;
  }

  std::optional<double> CheckedValue(const FieldRule& r, const core::TeField& f, const std::string& v) const {
    // The messages name df_.CurRecord, so the caller has to set it before testing a record.
    if (r.numeric) {
      std::optional<double> value;
      if (core::IsValidFloat(v)) value = Value(r, v);
      if (!value)
        throw StopRun{Format(GetText(23312), {core::Trim(f.FName), std::to_string(df_.CurRecord)})};
      return value;
    }
    if (r.date) {
      std::optional<double> value = Value(r, v);
      if (!value)
        throw StopRun{Format(GetText(23314), {core::Trim(f.FName), std::to_string(df_.CurRecord)})};
      return value;
    }
    // A placeholder for text fields; Test compares those by their text and does not use this
    // number.
    return 0.0;
  }

  core::TDatafileInfo& df_;
  std::vector<FieldRule> rules_;
};

std::string ReportDate() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  core::DateTime now = core::Now();
  // The month number is turned into an index from 0: 1 gives 12 % 12 = 0 for Jan, and 12 gives 23
  // % 12 = 11 for Dec. The remainder also keeps a month of 0 inside the table.
  return std::to_string(now.day) + " " + kMonths[(now.month + 11) % 12] + " " + std::to_string(now.year) + " " +
         core::TwoDigits(now.hour) + ":" + core::TwoDigits(now.minute);
}

std::string FullPath(const std::string& path) {
  std::error_code ec;
  // The error_code form does not throw; if the path cannot be made absolute, the report shows it
  // as it was given.
  fs::path p = fs::absolute(fs::path(path), ec);
  return ec ? path : p.lexically_normal().string();
}

std::string Report(const core::TDatafileInfo& df, const ConsistencyRequest& request, const ConsistencyBlock& block) {
  std::vector<std::string> lines;
  lines.push_back(Format(GetText(23322), {FullPath(request.recFileName)}));
  lines.push_back(Format(GetText(23324), {FullPath(request.checksFileName)}));
  lines.push_back(ReportDate());
  lines.emplace_back();
  std::string fieldName;
  if (block.reportField < 0) {
    lines.push_back(GetText(23326) + " " + GetText(23328));
  } else {
    fieldName = core::Trim(df.FieldList[static_cast<std::size_t>(block.reportField)]->FName);
    lines.push_back(GetText(23326) + " " + GetText(23330) + " " + fieldName);
    lines.push_back(Format(GetText(23332), {fieldName}));
  }
  lines.emplace_back();
  const std::string rule(80, '-');
  for (const TAssert& check : block.checks) {
    lines.push_back(rule);
    lines.push_back(check.Name);
    lines.push_back(check.CondText);
    lines.emplace_back();
    std::string text = check.FailureCount == 0
                           ? GetText(23336)
                           : GetText(23334) + " " +
                                 (block.reportField < 0 ? GetText(23328) + " " : fieldName + " = ") + check.FailureList;
    for (std::string& line : WrapReportText(text)) lines.push_back(std::move(line));
    lines.push_back(rule);
    lines.emplace_back();
    lines.emplace_back();
  }
  // The last line gets its CR LF too, so the report ends with a line break.
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace

std::vector<std::string> WrapReportText(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    // The break character stays at the end of its line, so joining the lines gives the text back.
    // With width 10, "101, 102, 103" has its last blank within reach at position 9, so 10
    // characters are taken and "103" is left. Without a blank or comma the text is cut at width.
    // Each round takes at least one character as long as width is 1 or more, which is what ends
    // the loop.
    std::size_t cut = rest.find_last_of(" ,", width - 1);
    std::size_t take = cut == std::string::npos ? width : cut + 1;
    lines.push_back(rest.substr(0, take));
    rest.erase(0, take);
  }
  // Empty text still gives one empty line, so a caller gets at least one.
  if (!rest.empty() || lines.empty()) lines.push_back(rest);
  return lines;
}

ConsistencyBlock ReadConsistencyBlock(const std::string& fileName, const core::TDatafileInfo& df) {
  ConsistencyBlock block;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    block.error = Format(GetText(22104), {fileName});
    return block;
  }
  std::vector<std::string> lines =
      SplitLines(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  std::size_t start = 0;
  while (start < lines.size() && core::UpperCase(TrimControl(lines[start])) != "CONSISTENCYBLOCK") ++start;
  if (start == lines.size()) {
    block.error = Format(GetText(22844), {fileName});
    return block;
  }
  TParser parser(std::vector<std::string>(lines.begin() + static_cast<long>(start) + 1, lines.end()));
  auto lineNo = [&] { return std::to_string(static_cast<long>(start) + 2 + parser.LineNumber()); };
  for (;;) {
    std::string token = parser.NextTokenUpper(tokAny);
    // The end of the file closes the block just as END does. Words other than REPORT and CHECK are
    // passed over one at a time.
    if (parser.EndOfText() || token == "END") break;
    if (token == "REPORT") {
      std::string name = parser.NextToken(tokLine);
      int k = df.GetFieldNumber(name);
      if (k < 0 || df.FieldList[static_cast<std::size_t>(k)]->Felttype == core::ftQuestion) {
        block.error = Format(GetText(22846), {fileName, name, lineNo()});
        return block;
      }
      block.reportField = k;
    } else if (token == "CHECK") {
      TAssert check;
      check.Name = Cut(parser.NextToken(tokLine), kMaxNameLength);
      if (check.Name.empty()) {
        block.error = Format(GetText(22848), {fileName, lineNo()});
        return block;
      }
      std::string condition;
      // Tokens are joined by one blank, so the spacing between them is not kept as written.
      for (std::string t = parser.NextToken(tokLineQuoted); !t.empty(); t = parser.NextToken(tokLineQuoted))
        condition += (condition.empty() ? "" : " ") + t;
      condition = Cut(condition, kMaxConditionLength);
      if (condition.empty()) {
        block.error = Format(GetText(22850), {fileName, lineNo()});
        return block;
      }
      check.CondText = condition;
      // Built from the condition after it was cut to length, so what is evaluated matches the
      // CondText shown in the report.
      check.Expression = "(" + core::DoubleToSingleQuotes(core::Trim(condition)) + ")";
      block.checks.push_back(std::move(check));
    }
  }
  block.ok = true;
  return block;
}

ConsistencyResult RunConsistencyCheck(core::Interaction& ui, const ConsistencyRequest& request) {
  // The status starts as Failed, so the early returns below need not set it.
  ConsistencyResult result;
  const std::string& rec = request.recFileName;
  auto df = core::OpenToolDataFile(ui, rec, true);
  if (!df) return result;
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(request.checksFileName), ec)) {
    core::ErrorMsg(ui, Format(GetText(22114), {request.checksFileName}));
    return result;
  }
  if (df->NumRecords == 0) {
    core::ErrorMsg(ui, Format(GetText(22334), {rec}));
    return result;
  }
  // This fills in the ranges, legal values, labels and must-enter flags that Checker copies, and
  // has to come before it. A single error in that file stops the run.
  CheckLoadResult own = ApplyCheckFile(ui, *df);
  if (!own.ok || own.errorCount > 0) {
    core::ErrorMsg(ui, Format(GetText(20800), {df->ChkFileName}) + "\r\r" + GetText(23306));
    return result;
  }
  ConsistencyBlock block = ReadConsistencyBlock(request.checksFileName, *df);
  if (!block.ok) {
    core::ErrorMsg(ui, block.error);
    return result;
  }
  if (block.checks.empty()) {
    core::ErrorMsg(ui, Format(GetText(23308), {request.checksFileName}));
    return result;
  }

  // Every condition is read once for the whole run.
  DefVarSource variables(*df);
  // Declared after variables, which it points to, and before the compiled expressions made with
  // it, so destruction runs in the opposite order.
  expr::DataFileResolver resolver(df.get(), &variables);
  std::vector<Builtin> kinds;
  std::vector<std::unique_ptr<expr::CompiledExpression>> compiled;
  for (const TAssert& check : block.checks) {
    kinds.push_back(BuiltinOf(check.Expression));
    // Built-in tests get a null entry, which keeps kinds, compiled and block.checks in step under
    // one index.
    compiled.push_back(kinds.back() == Builtin::None
                           ? std::make_unique<expr::CompiledExpression>(check.Expression, resolver)
                           : nullptr);
  }
  Checker checker(*df);
  const long long total = df->NumRecords;
  ui.progressBegin(GetText(23338) + " " + rec, total);
  // Ends the progress display on each way out from here on, including cancelling and exceptions.
  struct ProgressEnd {
    core::Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui};
  try {
    std::unique_ptr<core::RecReader> in = core::RecReader::Open(*df);
    if (!in) throw StopRun{Format(GetText(20108), {rec})};
    // Expression checks read their fields straight from the record bytes;
    // all fields are filled only for the built-in tests or a failure's report value.
    bool needFields = false;
    for (Builtin kind : kinds) needFields = needFields || kind != Builtin::None;
    while (const char* record = in->Next()) {
      df->CurRecord = in->Current();
      // Tracks whether the field texts belong to this record, so that they are filled at most once
      // per record.
      bool filled = needFields;
      if (filled) df->CurRecDeleted = core::FieldsFromRecord(*df, record);
      const long long n = df->CurRecord;
      if (core::IsProgressStep(total, n))
        ui.progressStep(n, Format(GetText(23310), {std::to_string(n), std::to_string(total)}));
      std::string identification;
      auto id = [&]() -> const std::string& {
        // Worked out on first use and kept for the record. Because an empty report value is
        // replaced by a form such as "(#12)", an empty string here can only mean not yet worked
        // out.
        if (!identification.empty()) return identification;
        if (block.reportField < 0) {
          identification = std::to_string(n);
        } else {
          if (!filled) {
            df->CurRecDeleted = core::FieldsFromRecord(*df, record);
            filled = true;
          }
          identification = core::Trim(df->FieldList[static_cast<std::size_t>(block.reportField)]->FFieldText);
          if (identification.empty()) identification = "(#" + std::to_string(n) + ")";
        }
        return identification;
      };
      bool recordFailed = false;
      for (std::size_t c = 0; c < block.checks.size(); ++c) {
        TAssert& check = block.checks[c];
        if (kinds[c] != Builtin::None) {
          // Test stands first in the || on purpose: with recordFailed in front, a record that had
          // already failed would skip the remaining built-in tests and their failures would go
          // unlisted.
          recordFailed = checker.Test(kinds[c], check, id()) || recordFailed;
          continue;
        }
        const std::string where = Format(GetText(23316), {request.checksFileName, check.CondText});
        try {
          const expr::TExpression& root = compiled[c]->Evaluate(*df, record);
          // A missing result counts neither as passed nor as failed.
          if (root.ExprType() == expr::ValueType::Missing) continue;
          if (!root.CanReadAs(expr::ValueType::Boolean)) throw StopRun{where + "\r" + GetText(23318)};
          bool value = false;
          if (const expr::EExpression* e = compiled[c]->ReadBoolean(value)) throw StopRun{where + "\r" + e->what()};
          if (!value) {
            Checker::AddFailure(check, id());
            recordFailed = true;
          }
        } catch (const expr::EExpression& e) {
          // Leaves the inner handler as a StopRun and is caught by the outer one, so an evaluation
          // error on one record ends the run.
          throw StopRun{where + "\r" + e.what()};
        }
      }
      // Counted once per record, however many checks it failed.
      if (recordFailed) ++result.failingRecords;
      // Asked after a record is finished. Answering no continues with the next one; answering yes
      // returns without a report, though failingRecords keeps the count reached so far.
      if (ui.cancelRequested() && core::ConfirmDlg(ui, GetText(23320), core::mbYes | core::mbNo) == core::mbYes) {
        result.status = ConsistencyStatus::Cancelled;
        return result;
      }
    }
  } catch (const StopRun& stop) {
    core::ErrorMsg(ui, stop.message);
    return result;
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
    return result;
  }
  for (const TAssert& check : block.checks)
    if (check.FailureCount > 0) ++result.failedChecks;
  result.report = Report(*df, request, block);
  result.status = ConsistencyStatus::Reported;
  return result;
}

}  // namespace quendra::checks
