#include "exchange/readstat/readstat_reader.h"

#include <readstat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "checks/check_writer.h"
#include "core/datafile.h"
#include "core/error.h"
#include "core/notes.h"
#include "core/rec_file.h"
#include "core/rec_writer.h"
#include "core/texts.h"
#include "core/values.h"
#include "exchange/export_error.h"
#include "exchange/imported_field.h"
#include "exchange/output_file.h"

namespace quendra::exchange {
namespace {

const char* PackageName(NativeFormat f) { return f == NativeFormat::Sav ? "SPSS" : "Stata"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The field a variable becomes, and how its values are read.
struct ImportVariable {
  std::string sourceName;
  std::string name;
  std::string label;
  std::string labelSet;  // as named in the file
  bool text = false;
  int fieldType = core::ftText;
  int length = 1;
  int decimals = 0;
  bool roundTo4 = false;
  std::vector<double> missing;  // SPSS discrete user-missing values
  bool askedRounding = false;
  bool boolean = false;  // 0/1 with the set No/Yes: a Boolean field (Y/N)
};

// Width and decimals of a display format: "F8.2", "%9.2f", "%10.0g" ("g": no decimals known).
bool FormatWidth(const std::string& format, int& width, int& decimals, bool& general) {
  std::size_t i = 0;
  while (i < format.size() && !IsDigit(format[i])) ++i;
  if (i == format.size()) return false;
  width = 0;
  while (i < format.size() && IsDigit(format[i]) && width < 1000) width = width * 10 + (format[i++] - '0');
  decimals = 0;
  if (i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && IsDigit(format[i]) && decimals < 1000) decimals = decimals * 10 + (format[i++] - '0');
  }
  general = !format.empty() && format[0] == '%' && format.find('g') != std::string::npos;
  return width > 0;
}

// The date type of a display format, or -1 when it is not a date.
int DateTypeOf(NativeFormat f, const std::string& format) {
  std::string up = core::UpperCase(format);
  if (f == NativeFormat::Sav) {
    if (up.rfind("ADATE", 0) == 0) return core::ftDateMDY;
    if (up.rfind("SDATE", 0) == 0) return core::ftDateYMD;
    if (up.rfind("EDATE", 0) == 0 || up.rfind("DATE", 0) == 0) return core::ftDateDMY;
    return -1;
  }
  if (up.rfind("%TD", 0) != 0 && up != "%D") return -1;
  const std::size_t dd = up.find("DD"), nn = up.find("NN"), yy = up.find("CCYY");
  if (yy != std::string::npos && (dd == std::string::npos || yy < dd)) return core::ftDateYMD;
  if (nn != std::string::npos && dd != std::string::npos && nn < dd) return core::ftDateMDY;
  return core::ftDateDMY;
}

// The text that stands for .a, .b or .c (code 1-3) in a field: its digits all 9, 8 or 7.
std::string CodePattern(const ImportVariable& v, int code) {
  const char digit = static_cast<char>('9' - (code - 1));
  if (v.decimals <= 0) return std::string(static_cast<std::size_t>(std::min(v.length, 9)), digit);
  const int whole = std::max(v.length - v.decimals - 1, 1);
  return std::string(static_cast<std::size_t>(whole), digit) + "." + std::string(static_cast<std::size_t>(v.decimals), digit);
}

std::string FormatNumber(double x, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string s = buf;
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s[0] == '-' ? 1 : 0);
  return s;
}

std::string CleanName(const std::string& raw, int nameCase, std::size_t index) {
  std::string name;
  for (char c : raw) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c))) continue;
    if (nameCase == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (nameCase == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    name += c;
  }
  if (name.empty() || IsDigit(name[0])) name = (nameCase == 1 ? "v" : "V") + std::to_string(index + 1) + name;
  return name.substr(0, core::kMaxFieldNameLength);
}

struct LabelEntry {
  readstat_value_t value;
  std::string stringKey;
  std::string label;  // Windows-1252
};

class ImportRun {
 public:
  ImportRun(core::Interaction& ui, const NativeImportRequest& request) : ui_(ui), request_(request) {}
  NativeImportResult Run();

  // ReadStat's callbacks; each catches its own failures (they must not cross C frames).
  static int OnMetadata(readstat_metadata_t* m, void* ctx);
  static int OnVariable(int index, readstat_variable_t* v, const char* labels, void* ctx);
  static int OnValue(int obs, readstat_variable_t* v, readstat_value_t value, void* ctx);
  static int OnValueLabel(const char* set, readstat_value_t value, const char* label, void* ctx);
  static void OnError(const char* message, void* ctx);

 private:
  template <class F>
  int Guard(F&& f) {
    try {
      return f();
    } catch (const ExportError& e) {
      error_ = e.what();
    } catch (const core::CoreError& e) {
      error_ = e.what();
    } catch (const std::bad_alloc&) {
      error_ = "Not enough memory to import the file.";
    }
    return READSTAT_HANDLER_ABORT;
  }
  std::string ToCp1252(const char* utf8, const std::string& where);
  void CreateFile();
  void Variable(int index, readstat_variable_t* v, const char* labels);
  int Value(int obs, readstat_variable_t* v, readstat_value_t value);

  core::Interaction& ui_;
  const NativeImportRequest& request_;
  std::string error_;
  bool cancelled_ = false;
  std::int64_t rowCount_ = -1;
  std::string fileLabel_;
  std::vector<ImportVariable> vars_;
  std::map<std::string, std::vector<LabelEntry>> labelSets_;
  std::unique_ptr<core::TDatafileInfo> df_;
  std::unique_ptr<OutputFile> out_;
  std::unique_ptr<core::RecWriter> writer_;
  std::int32_t records_ = 0;
  bool cancelArmed_ = true;
  std::set<std::string> otherCodes_;  // fields where .d to .z became empty
};

std::string ImportRun::ToCp1252(const char* utf8, const std::string& where) {
  std::string out;
  if (!utf8) return out;
  if (!Utf8ToCp1252Exact(utf8, out))
    Fail(where + " holds characters that Windows-1252 cannot hold: " + std::string(utf8) +
         "~Nothing was imported.");
  return out;
}

int ImportRun::OnMetadata(readstat_metadata_t* m, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    run->rowCount_ = readstat_get_row_count(m);
    const char* label = readstat_get_file_label(m);
    if (label) run->fileLabel_ = core::Trim(run->ToCp1252(label, "The file label")).substr(0, 50);
    return READSTAT_HANDLER_OK;
  });
}

int ImportRun::OnVariable(int index, readstat_variable_t* v, const char* labels, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    run->Variable(index, v, labels);
    return READSTAT_HANDLER_OK;
  });
}

void ImportRun::Variable(int index, readstat_variable_t* rv, const char* labels) {
  if (vars_.size() >= 10000) Fail("The file has more variables than a data file can hold.");
  ImportVariable v;
  v.sourceName = readstat_variable_get_name(rv) ? readstat_variable_get_name(rv) : "";
  const std::string where = "Variable " + v.sourceName;
  v.label = core::Trim(ToCp1252(readstat_variable_get_label(rv), where + " (its label)")).substr(0, 80);
  v.labelSet = labels ? labels : "";
  const std::string format = readstat_variable_get_format(rv) ? readstat_variable_get_format(rv) : "";
  std::string name = CleanName(v.sourceName, request_.nameCase, static_cast<std::size_t>(index));
  auto taken = [&](const std::string& n) {
    for (const ImportVariable& o : vars_)
      if (core::UpperCase(o.name) == core::UpperCase(n)) return true;
    return false;
  };
  for (int k = 1; taken(name); ++k) {
    const std::string number = std::to_string(k);
    name = CleanName(v.sourceName, request_.nameCase, static_cast<std::size_t>(index))
               .substr(0, static_cast<std::size_t>(core::kMaxFieldNameLength) - number.size()) + number;
  }
  v.name = name;
  if (readstat_variable_get_type_class(rv) == READSTAT_TYPE_CLASS_STRING) {
    v.text = true;
    v.fieldType = core::ftText;
    const std::size_t width = readstat_variable_get_storage_width(rv);
    v.length = static_cast<int>(std::clamp<std::size_t>(width, 1, core::kMaxTextLength));
  } else if (const int dateType = DateTypeOf(request_.format, format); dateType >= 0) {
    v.fieldType = dateType;
    v.length = 10;
  } else {
    int width = 0, decimals = 0;
    bool general = false;
    const readstat_type_t type = readstat_variable_get_type(rv);
    const bool integerType = type == READSTAT_TYPE_INT8 || type == READSTAT_TYPE_INT16 || type == READSTAT_TYPE_INT32;
    if (!FormatWidth(format, width, decimals, general) || general) {
      if (integerType) width = type == READSTAT_TYPE_INT8 ? 4 : type == READSTAT_TYPE_INT16 ? 6 : 11, decimals = 0;
      else width = 14, decimals = 4;
    }
    if (decimals > 4) {  // the data file keeps 4 decimals; the import asks before rounding
      v.roundTo4 = true;
      width -= decimals - 4;
      decimals = 4;
    }
    if (decimals > 0 && width < decimals + 2) width = decimals + 2;
    v.length = std::clamp(width, 1, core::kMaxNumericLength);
    v.decimals = decimals;
    v.fieldType = decimals == 0 ? core::ftInteger : core::ftFloat;
    for (int i = 0; i < readstat_variable_get_missing_ranges_count(rv) && v.missing.size() < 3; ++i) {
      const readstat_value_t lo = readstat_variable_get_missing_range_lo(rv, i);
      const readstat_value_t hi = readstat_variable_get_missing_range_hi(rv, i);
      const double a = readstat_double_value(lo), b = readstat_double_value(hi);
      if (a == b && std::isfinite(a)) v.missing.push_back(a);  // a range has no equal in a check file
    }
  }
  vars_.push_back(std::move(v));
}

// A one-digit whole number labelled with exactly 0 "No" and 1 "Yes" (the
// set our writers give to Boolean fields) is a Boolean.
bool IsBooleanSet(const std::string& name, const std::map<std::string, std::vector<LabelEntry>>& sets) {
  if (name == kBooleanLabelSet) return true;
  auto it = sets.find(name);
  if (it == sets.end() || it->second.size() != 2) return false;
  std::set<std::pair<double, std::string>> entries;
  for (const LabelEntry& e : it->second) {
    if (readstat_value_type(e.value) == READSTAT_TYPE_STRING || readstat_value_is_tagged_missing(e.value)) return false;
    entries.insert({readstat_double_value(e.value), e.label});
  }
  return entries == std::set<std::pair<double, std::string>>{{0.0, "No"}, {1.0, "Yes"}};
}

void ImportRun::CreateFile() {
  for (ImportVariable& v : vars_)
    if (!v.text && v.fieldType == core::ftInteger && v.length == 1 && !v.labelSet.empty() &&
        IsBooleanSet(v.labelSet, labelSets_)) {
      v.boolean = true;
      v.fieldType = core::ftBoolean;
      v.missing.clear();
    }
  df_ = core::NewDataFileInfo();
  if (!df_) Fail(core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
  out_ = std::make_unique<OutputFile>(request_.dataFile);
  df_->RecFileName = out_->tempPath();
  df_->FileLabel = fileLabel_;
  df_->AutoFieldNames = false;
  std::size_t longest = 0;
  for (const ImportVariable& v : vars_) longest = std::max(longest, v.label.size());
  int line = 1;
  for (const ImportVariable& v : vars_) {
    auto f = LabelledImportField(v.name, v.fieldType, v.length, v.decimals, v.label, longest, line++);
    for (std::size_t k = 0; k < v.missing.size(); ++k) f->FMissingValues[k] = FormatNumber(v.missing[k], v.decimals);
    df_->FieldList.push_back(std::move(f));
  }
  switch (core::CreateDataFile(ui_, *df_)) {
    case core::CreateResult::Created: break;
    case core::CreateResult::Cancelled: cancelled_ = true; Fail("");
    case core::CreateResult::Failed: Fail(core::Format(core::GetText(20416), {request_.dataFile}) + "~Import terminates");
  }
  writer_ = core::RecWriter::Append(*df_);
  if (!writer_) Fail(core::Format(core::GetText(20416), {request_.dataFile}) + "~Import terminates");
  const std::int64_t total = std::max<std::int64_t>(rowCount_, 0);
  ui_.progressBegin(std::string("Import from ") + PackageName(request_.format), total < 3 ? 2 : total - 2);
}

int ImportRun::OnValue(int obs, readstat_variable_t* v, readstat_value_t value, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] { return run->Value(obs, v, value); });
}

int ImportRun::Value(int obs, readstat_variable_t* rv, readstat_value_t value) {
  if (!df_) CreateFile();
  const int index = readstat_variable_get_index(rv);
  if (index < 0 || static_cast<std::size_t>(index) >= vars_.size()) Fail("The file's data do not match its variables.");
  ImportVariable& v = vars_[static_cast<std::size_t>(index)];
  core::TeField& f = *df_->FieldList[static_cast<std::size_t>(index)];
  const std::string where = core::Format("Record %d, field %s", {std::to_string(obs + 1), v.name});
  std::string& out = f.FFieldText;
  out.clear();
  if (v.text) {
    out = ToCp1252(readstat_string_value(value), where);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  } else if (readstat_value_is_tagged_missing(value)) {
    const char tag = static_cast<char>(readstat_value_tag(value) | 0x20);
    if (tag >= 'a' && tag <= 'c' && !core::IsDateType(v.fieldType)) {
      out = CodePattern(v, tag - 'a' + 1);
      if (f.FMissingValues[0].empty())
        for (int k = 0; k < 3; ++k) f.FMissingValues[static_cast<std::size_t>(k)] = CodePattern(v, k + 1);
    } else {
      otherCodes_.insert(v.name);
    }
  } else if (!readstat_value_is_system_missing(value)) {
    const double x = readstat_double_value(value);
    if (!std::isfinite(x)) {
      // stays empty
    } else if (v.boolean) {
      if (x != 0 && x != 1) Fail(where + ": " + FormatNumber(x, 2) + " is not a Boolean value (0 or 1).");
      out = x == 1 ? "Y" : "N";
    } else if (core::IsDateType(v.fieldType)) {
      const double day = request_.format == NativeFormat::Sav ? std::floor(x / 86400.0) + core::EncodeDate(1582, 10, 14)
                                                              : std::floor(x) + core::EncodeDate(1960, 1, 1);
      if (day < core::EncodeDate(1, 1, 1) || day > core::EncodeDate(9999, 12, 31)) Fail(where + ": no such date.");
      out = core::DateValueToText(v.fieldType, day);
    } else {
      out = FormatNumber(x, v.decimals);
      const double scale = std::pow(10.0, v.decimals);
      if (!v.askedRounding && std::fabs(x - std::round(x * scale) / scale) > 1e-9 * std::max(1.0, std::fabs(x))) {
        v.askedRounding = true;
        if (core::ShowMessageDlg(ui_,
                                 core::WithLineBreaks(core::Format("Data in record %d, field %s will be rounded to %d decimals",
                                                     {std::to_string(obs + 1), v.name, std::to_string(v.decimals)}) +
                                        "~~Continue import?"),
                                 core::MsgKind::Confirmation, core::mbYes | core::mbNo) != core::mbYes) {
          cancelled_ = true;
          return READSTAT_HANDLER_ABORT;
        }
      }
    }
  }
  if (out.size() > static_cast<std::size_t>(v.length))
    Fail(where + ": data is too wide to fit Quendra field (" + std::to_string(v.length) + " characters)");
  if (static_cast<std::size_t>(index) + 1 < vars_.size()) return READSTAT_HANDLER_OK;

  const std::int64_t r = obs + 1;
  const std::int64_t total = std::max<std::int64_t>(rowCount_, r);
  if (core::IsProgressStep(total, r))
    ui_.progressStep(r, core::Format(" Importing record no. %d of %d", {std::to_string(r), std::to_string(total)}));
  df_->CurRecDeleted = false;
  core::WriteNextRecord(*df_, *writer_);
  ++records_;
  if (!ui_.cancelRequested()) {
    cancelArmed_ = true;
  } else if (cancelArmed_) {
    cancelArmed_ = false;
    if (core::WarningYesNo(ui_, "Abort import?") == core::mbYes) {
      cancelled_ = true;
      return READSTAT_HANDLER_ABORT;
    }
  }
  return READSTAT_HANDLER_OK;
}

int ImportRun::OnValueLabel(const char* set, readstat_value_t value, const char* label, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    const std::string name = set ? set : "";
    auto& entries = run->labelSets_[name];
    if (entries.size() >= 100000) Fail("Value label set " + name + " has too many entries.");
    LabelEntry e{value, {}, run->ToCp1252(label, "A value label of set " + name)};
    if (readstat_value_type(value) == READSTAT_TYPE_STRING)
      e.stringKey = run->ToCp1252(readstat_string_value(value), "A value of label set " + name);
    entries.push_back(std::move(e));
    return READSTAT_HANDLER_OK;
  });
}

void ImportRun::OnError(const char* message, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  if (run->error_.empty() && message) run->error_ = message;
}

NativeImportResult ImportRun::Run() {
  NativeImportResult result;
  const std::string package = PackageName(request_.format);
  std::unique_ptr<readstat_parser_t, void (*)(readstat_parser_t*)> parser(readstat_parser_init(), readstat_parser_free);
  if (!parser) throw std::bad_alloc();
  readstat_set_metadata_handler(parser.get(), OnMetadata);
  readstat_set_variable_handler(parser.get(), OnVariable);
  readstat_set_value_handler(parser.get(), OnValue);
  readstat_set_value_label_handler(parser.get(), OnValueLabel);
  readstat_set_error_handler(parser.get(), OnError);
  struct ProgressEnd {
    ImportRun& run;
    ~ProgressEnd() {
      if (run.df_) run.ui_.progressEnd();
    }
  } progressEnd{*this};
  const readstat_error_t e = request_.format == NativeFormat::Sav
                                 ? readstat_parse_sav(parser.get(), request_.sourceFile.c_str(), this)
                                 : readstat_parse_dta(parser.get(), request_.sourceFile.c_str(), this);
  if (cancelled_) {
    result.status = NativeImportStatus::Cancelled;
    return result;
  }
  if (e != READSTAT_OK || !error_.empty()) {
    std::string why = error_.empty() ? readstat_error_message(e) : error_;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    Fail(core::Format("The %s file %s could not be imported:", {package, request_.sourceFile}) + "~" + why +
         "~Nothing was imported.");
  }
  if (vars_.empty()) Fail(core::Format("The %s file %s has no variables.", {package, request_.sourceFile}));
  if (!df_) CreateFile();  // a file without records
  if (rowCount_ >= 0 && records_ != rowCount_)
    Fail(core::Format("The %s file %s declares %d records but holds %d.",
                      {package, request_.sourceFile, std::to_string(rowCount_), std::to_string(records_)}));
  writer_->Close();
  writer_.reset();

  // Value labels: each set named by a field, formatted like the first field that uses it.
  for (std::size_t i = 0; i < vars_.size(); ++i) {
    const ImportVariable& v = vars_[i];
    if (v.labelSet.empty() || v.boolean) continue;
    core::TeField& f = *df_->FieldList[i];
    auto source = labelSets_.find(v.labelSet);
    if (source == labelSets_.end() || source->second.empty()) continue;
    std::string lower;
    for (char c : v.labelSet) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    lower = lower.substr(0, 40);
    std::shared_ptr<core::ValueLabelSet> set;
    for (const auto& s : df_->ValueLabels)
      if (s->name == lower) set = s;
    if (!set) {
      set = std::make_shared<core::ValueLabelSet>();
      set->name = lower;
      for (const LabelEntry& e : source->second) {
        std::string text;
        if (v.text) text = e.stringKey;
        else if (readstat_value_is_tagged_missing(e.value)) {
          const char tag = static_cast<char>(readstat_value_tag(e.value) | 0x20);
          if (tag < 'a' || tag > 'c') continue;
          text = CodePattern(v, tag - 'a' + 1);
          bool known = false;  // the same code labelled as a number and as .a
          for (const core::ValueLabelItem& item : set->items) known = known || item.value == text;
          if (known) continue;
        } else {
          text = FormatNumber(readstat_double_value(e.value), v.decimals);
        }
        set->items.push_back({text.substr(0, 30), core::Trim(e.label).substr(0, 80)});
      }
      df_->ValueLabels.push_back(set);
    }
    f.FValueLabel = lower;
    f.FValueLabelRec = set;
  }

  bool anyChecks = false;
  for (const auto& f : df_->FieldList) anyChecks = anyChecks || f->FValueLabelRec || !f->FMissingValues[0].empty();
  std::string checkName = request_.dataFile;
  {
    const std::size_t slash = checkName.find_last_of('/'), dot = checkName.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) checkName.resize(dot);
    checkName += ".chk";
  }
  std::unique_ptr<OutputFile> check;
  if (anyChecks) {
    unsigned answer = core::mbYes;
    if (std::ifstream(checkName).good()) {
      answer = request_.checkFileAnswer;
      if (answer == 0)
        answer = core::ConfirmDlg(ui_,
                                  "Value labels in the " + package + " file will be imported to a check file\r" +
                                      core::Format("Overwrite existing check file %s?", {checkName}),
                                  core::mbYes | core::mbNo);
    }
    if (answer == core::mbYes) {
      check = std::make_unique<OutputFile>(checkName);
      check->Write("* " + core::Format("Check file created from import of the %s file %s", {package, request_.sourceFile}) +
                   "\r\n");
      check->Write(checks::CheckFileText(*df_));
    }
  }
  out_->Commit();
  if (check) {
    check->Commit();
    result.checkFile = checkName;
  }
  df_->RecFileName = request_.dataFile;
  result.status = NativeImportStatus::Imported;
  result.records = records_;
  core::AddToNotes(ui_, *df_, core::Format("Data file created by importing %s file %s", {package, request_.sourceFile}));
  if (!otherCodes_.empty()) {
    std::string list;
    for (const std::string& n : otherCodes_) list += (list.empty() ? "" : ", ") + n;
    core::ShowMessageDlg(ui_, "Missing codes other than .a, .b and .c became empty values in: " + list,
                         core::MsgKind::Warning, core::mbOK);
  }
  std::string message = core::Format("%s file %s imported~to %s~~", {package, request_.sourceFile, request_.dataFile});
  if (check) message += core::Format("Value labels imported to check file %s~~", {checkName});
  message += core::Format("%d records imported", {std::to_string(records_)});
  core::InfoMsg(ui_, core::WithLineBreaks(message));
  return result;
}

}  // namespace

NativeImportResult ImportNativeFile(core::Interaction& ui, const NativeImportRequest& request) {
  try {
    return ImportRun(ui, request).Run();
  } catch (const ExportError& e) {
    if (*e.what()) core::ErrorMsg(ui, e.what());
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const std::bad_alloc&) {
    core::ErrorMsg(ui, core::Format(core::GetText(20204), {"831"}));
  }
  return {};
}

}  // namespace quendra::exchange
