#include "core/tools/revise.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/audit/audit_tool_run.h"
#include "core/crypto/crypto.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/files/file_lock.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/values/values.h"

namespace quendra::core {

namespace fs = std::filesystem;

namespace {

// Stops the revise with a message; nothing has been changed yet.
struct ReviseStop {
  std::string message;
};

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(fs::path(name), ec);
}

void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  fs::remove(fs::path(name), ec);
}

// The work file is removed on every way out except a completed swap.
class WorkFileGuard {
 public:
  explicit WorkFileGuard(std::string name) : name_(std::move(name)) {}
  ~WorkFileGuard() {
    if (!name_.empty()) RemoveQuietly(name_);
  }
  WorkFileGuard(const WorkFileGuard&) = delete;
  WorkFileGuard& operator=(const WorkFileGuard&) = delete;
  void release() { name_.clear(); }

 private:
  std::string name_;
};

bool EndsWithIgnoringCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) !=
        std::tolower(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

// The header line of a data file: does it use first-word names ("VLAB")?
std::optional<bool> HeaderUsesVlab(const std::string& recFileName) {
  std::ifstream in(recFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  return ReadHeaderMarks(line).vlab;
}

std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Integers are stored without "+" and leading zeros, as the record writer does.
std::string PlainInteger(const std::string& t) {
  if (!IsValidInteger(t)) return t;
  bool negative = t[0] == '-';
  std::size_t d = t.find_first_not_of("+-");
  std::size_t nz = t.find_first_not_of('0', d);
  std::string digits = nz == std::string::npos ? "0" : t.substr(nz);
  return (negative && digits != "0" ? "-" : "") + digits;
}

enum class Conversion { None, MoreDecimals, Round, Date, Upper };

struct FieldPlan {
  std::string name;
  int type = 0;
  std::size_t pos = 0, length = 0;  // place in the new record's data text
  int decimals = 0;
  int cryptEntry = 0;
  bool encrypt = false;
  // The matching old field, when there is one.
  bool matched = false;
  std::size_t oldPos = 0, oldLength = 0;
  int oldType = 0;
  bool decrypt = false;
  Conversion conversion = Conversion::None;
  bool copyAsIs = false;  // matched, no conversion, no encryption either side
};

Conversion ConversionFor(const TeField& o, const TeField& n) {
  if (n.Felttype == ftUpperText) return Conversion::Upper;
  if (n.Felttype == ftFloat && IsNumericType(o.Felttype)) {
    if (n.FNumDecimals > o.FNumDecimals) return Conversion::MoreDecimals;
    if (n.FNumDecimals < o.FNumDecimals) return Conversion::Round;
    return Conversion::None;
  }
  // A float going into an integer field is rounded, never stored with its point.
  if ((n.Felttype == ftInteger || n.Felttype == ftIdNum) && o.Felttype == ftFloat)
    return Conversion::Round;
  if (IsDateType(o.Felttype) && IsDateType(n.Felttype) && o.Felttype != n.Felttype)
    return Conversion::Date;
  return Conversion::None;
}

std::string AddDecimals(std::string v, int decimals) {
  for (char& c : v)
    if (c == ',') c = '.';
  std::size_t point = v.find('.');
  if (point == std::string::npos) {
    v += '.';
    point = v.size() - 1;
  }
  int have = static_cast<int>(v.size() - point - 1);
  if (have < decimals) v.append(static_cast<std::size_t>(decimals - have), '0');
  return v;
}

class Transfer {
 public:
  Transfer(TDatafileInfo& oldDf, TDatafileInfo& newDf, std::vector<FieldPlan> plans,
           long long firstId)
      : old_(oldDf), new_(newDf), plans_(std::move(plans)), firstId_(firstId) {
    // An empty new record: blank data, every line closed by "!" CR LF.
    std::size_t pos = 0;
    do {
      std::size_t take = std::min<std::size_t>(kRecLineLength, new_.DataLength - pos);
      blank_.append(take, ' ');
      blank_ += "!\r\n";
      pos += take;
    } while (pos < new_.DataLength);
  }

  // Appends to `out` the record bytes of the new file made from the RecLength
  // bytes of an old record.
  void convert(const char* record, long long recordNo, std::string& out) {
    std::string_view oldData;
    if (old_.DataLength <= static_cast<std::uint32_t>(kRecLineLength)) {
      oldData = std::string_view(record, old_.DataLength);
    } else {
      oldData_.clear();
      for (std::uint32_t done = 0; done < old_.DataLength;) {
        std::uint32_t take = std::min<std::uint32_t>(kRecLineLength, old_.DataLength - done);
        oldData_.append(record + done + 3 * (done / kRecLineLength), take);
        done += take;
      }
      oldData = oldData_;
    }
    // The new record is filled in place at the end of `out`.
    const std::size_t base = out.size();
    out += blank_;
    char* rec = out.data() + base;
    if (record[old_.RecLength - 3] == '?') rec[blank_.size() - 3] = '?';
    for (const FieldPlan& p : plans_) {
      if (!p.matched && p.type != ftIdNum) continue;  // a new field starts empty
      if (p.copyAsIs) {
        std::string_view v = TrimView(oldData.substr(p.oldPos, p.oldLength));
        if (StoredAsIs(p, v)) {
          place(rec, p, v);
          continue;
        }
      }
      store(rec, p, value(p, recordNo, oldData), recordNo);
    }
  }

 private:
  // True when the trimmed old value is stored unchanged: it fits and needs no
  // normalising (integers without "+" or leading zeros, floats without ",").
  static bool StoredAsIs(const FieldPlan& p, std::string_view v) {
    if (v.size() > p.length) return false;
    if (v.empty()) return true;
    if (p.type == ftInteger) {
      std::size_t d = v[0] == '-' ? 1 : 0;
      return v[0] != '+' && (d >= v.size() || v[d] != '0' || v == "0");
    }
    if (p.type == ftFloat) {
      for (char c : v)  // values are short: a plain loop beats a library search here
        if (c == ',') return false;
    }
    return true;
  }

  // Writes v into the record at its field's data position; record bytes
  // carry "!" CR LF after every line of data.
  static void place(char* rec, const FieldPlan& p, std::string_view v) {
    if (v.empty()) return;
    bool right = p.type == ftInteger || p.type == ftFloat;
    std::size_t at = p.pos + (right ? p.length - v.size() : 0);
    std::size_t line = at / kRecLineLength;
    if ((at + v.size() - 1) / kRecLineLength == line) {
      std::memcpy(rec + at + 3 * line, v.data(), v.size());
      return;
    }
    for (std::size_t i = 0; i < v.size(); ++i, ++at) rec[at + 3 * (at / kRecLineLength)] = v[i];
  }

  std::string value(const FieldPlan& p, long long recordNo, std::string_view oldData) {
    if (!p.matched)
      return p.type == ftIdNum ? std::to_string(firstId_ + recordNo - 1) : std::string();
    std::string v(TrimView(oldData.substr(p.oldPos, p.oldLength)));
    if (p.decrypt && !v.empty()) v = DecryptText(v, old_.Key.str());
    if (v.empty()) return v;
    switch (p.conversion) {
      case Conversion::None: break;
      case Conversion::Upper: v = UpperCase(v); break;
      case Conversion::MoreDecimals: v = AddDecimals(v, p.decimals); break;
      case Conversion::Round: {
        auto r = RoundDecimalText(v, p.decimals);
        if (!r)
          throw ReviseStop{Format(GetText(20944), {std::to_string(recordNo), p.name})};
        v = *r;
        break;
      }
      case Conversion::Date: {
        double d = 0;
        if (ReadDateDay(v, p.oldType, d)) v = DateValueToText(p.type, d);
        break;
      }
    }
    return v;
  }

  void store(char* rec, const FieldPlan& p, std::string v, long long recordNo) {
    if (p.type == ftInteger) v = PlainInteger(v);
    if (p.type == ftFloat)
      for (char& c : v)
        if (c == ',') c = '.';
    std::size_t limit = p.type == ftCrypt ? static_cast<std::size_t>(p.cryptEntry) : p.length;
    if (v.size() > limit)
      throw ReviseStop{old_.RecFileName + "\r" +
                       Format(GetText(20922), {std::to_string(recordNo), p.name}) + "\r" +
                       GetText(20924)};
    if (p.encrypt && !v.empty()) v = EncryptText(v, new_.Key.str());
    if (v.size() > p.length) v.resize(p.length);
    place(rec, p, v);
  }

  TDatafileInfo& old_;
  TDatafileInfo& new_;
  std::vector<FieldPlan> plans_;
  long long firstId_;
  std::string oldData_, blank_;
};

std::string IncompatibleMessage(const TeField& o, const TeField& n) {
  return Format(GetText(20926), {Trim(n.FName)}) + " " + GetText(20928) + "\r" +
         Format(GetText(20930), {FieldTypeName(o.Felttype), FieldTypeName(n.Felttype)}) + "\r" +
         GetText(20924);
}

// Replaces rec by work, keeping rec as old. The data file name exists at
// every moment: the previous file gets a second name first, then the work
// file, flushed to the disk, replaces it in one step (see durable_file.h).
bool SwapFiles(const std::string& rec, const std::string& work, const std::string& old) {
  if (!SyncFile(work)) return false;
  std::error_code ec;
  fs::remove(fs::path(old), ec);
  fs::create_hard_link(fs::path(rec), fs::path(old), ec);
  if (ec) {
    ec.clear();
    fs::copy_file(fs::path(rec), fs::path(old), fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  fs::rename(fs::path(work), fs::path(rec), ec);
  if (ec) return false;
  SyncFolderOf(rec);  // a folder that cannot be flushed still holds the new name
  return true;
}

}  // namespace

bool ReviseCompatible(int o, int n) {
  if (o == n) return true;
  if (n == ftText || n == ftUpperText || n == ftCrypt) return true;
  if (o == ftInteger && (n == ftFloat || n == ftIdNum)) return true;
  if (IsDateType(o) && IsDateType(n)) return true;
  if (o == ftFloat && (n == ftInteger || n == ftIdNum)) return true;
  if (o == ftIdNum && (n == ftInteger || n == ftFloat)) return true;
  return false;
}

std::optional<std::string> RoundDecimalText(const std::string& value, int decimals) {
  std::string_view s = TrimView(value);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::string whole, frac;
  bool point = false;
  for (char c : s) {
    if (c == '.' || c == ',') {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      (point ? frac : whole) += c;
    } else {
      return std::nullopt;
    }
  }
  if (whole.empty() && frac.empty()) return std::nullopt;
  if (whole.empty()) whole.push_back('0');  // not = "0": GCC 12 warns falsely there
  auto keep = static_cast<std::size_t>(decimals);
  bool up = frac.size() > keep && frac[keep] >= '5';
  frac.resize(keep, '0');
  std::string digits = whole + frac;
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  std::string w = digits.substr(0, digits.size() - keep);
  std::size_t nz = w.find_first_not_of('0');
  w = nz == std::string::npos ? "0" : w.substr(nz);
  std::string f = digits.substr(digits.size() - keep);
  bool zero = w == "0" && f.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + w + (keep > 0 ? "." + f : "");
}

std::string ReviseWorkFileName(const std::string& recFileName) {
  fs::path p(recFileName);
  p.replace_extension(".re$");
  return p.string();
}

std::string OldDataFileName(const std::string& recFileName) {
  if (EndsWithIgnoringCase(recFileName, ".rec"))
    return recFileName.substr(0, recFileName.size() - 4) + ".old.rec";
  return recFileName + ".old.rec";
}

ReviseResult ReviseDataFile(Interaction& ui, const ReviseRequest& request,
                            const TextMeasure& measure) {
  ReviseResult result;
  const std::string& qes = request.qesFileName;
  const std::string& rec = request.recFileName;

  // Two data file records are needed: the old file and the new structure.
  std::unique_ptr<TDatafileInfo> newDf = NewDataFileInfo();
  std::unique_ptr<TDatafileInfo> oldDf = newDf ? NewDataFileInfo() : nullptr;
  if (!oldDf) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return result;
  }

  std::optional<std::string> text = ReadQuestionnaireFile(qes);
  if (!text) {
    ErrorMsg(ui, Format(GetText(20406), {qes}));
    return result;
  }
  std::optional<bool> vlab = FileExists(rec) ? HeaderUsesVlab(rec) : std::nullopt;
  if (!vlab) {
    ErrorMsg(ui, Format(GetText(20110), {rec}));
    return result;
  }
  bool autoNames = !*vlab;
  if (request.autoFieldNamesSetting && *request.autoFieldNamesSetting != autoNames) {
    std::string question = autoNames ? Format(GetText(20906), {rec}) + "\r\r" + GetText(20908)
                                     : Format(GetText(20910), {rec}) + "\r\r" + GetText(20912);
    Button b = ConfirmDlg(ui, question, mbYes | mbNo | mbCancel | mbHelp);
    if (b == mbCancel) {
      result.status = ReviseStatus::Cancelled;
      return result;
    }
    if (b == mbNo) autoNames = *request.autoFieldNamesSetting;
  }

  newDf->AutoFieldNames = autoNames;
  newDf->UpdFieldNameInQuest = request.updFieldNameInQuest;
  QesSettings settings = request.settings;
  settings.datesTo10 = true;
  if (!ParseQuestionnaire(*newDf, *text, settings, measure)) {
    result.status = ReviseStatus::ParseErrors;
    result.errorReport = std::move(*text);
    return result;
  }
  if (newDf->NumFields == 0) {
    ErrorMsg(ui, Format(GetText(20414), {qes}));
    return result;
  }
  if (int line = FirstUnstorableLine(*newDf)) {
    ErrorMsg(ui, UnstorableLineMessage(qes, line));
    return result;
  }

  oldDf->RecFileName = rec;
  oldDf->IsReadOnly = true;  // the data file is only read until the swap
  // Exclusive from the first read until after the swap: no other program may
  // write records that the new file would not have (see file_lock.h).
  LockStatus lockStatus = LockStatus::Locked;
  auto writeLock = TryLockFile(rec, LockMode::Exclusive, &lockStatus);
  if (lockStatus == LockStatus::Busy) {
    ErrorMsg(ui, DataFileInUseMessage(rec));
    return result;
  }
  if (!OpenDataFile(ui, *oldDf)) return result;
  audit::AuditToolRun audit(ui, rec, "revise", "from " + fs::path(qes).filename().string());
  if (!audit.ready()) return result;

  // Match fields by name and check that every pair can carry its values.
  std::vector<FieldPlan> plans;
  std::vector<bool> used(oldDf->FieldList.size(), false);
  std::vector<std::size_t> oldPos(oldDf->FieldList.size(), 0);
  for (std::size_t i = 0, pos = 0; i < oldDf->FieldList.size(); ++i) {
    oldPos[i] = pos;
    if (oldDf->FieldList[i]->Felttype != ftQuestion) pos += oldDf->FieldList[i]->FLength;
  }
  bool decimalsAsked = false;
  std::size_t newPos = 0;
  for (const auto& nf : newDf->FieldList) {
    if (nf->Felttype == ftQuestion) continue;
    FieldPlan p;
    p.name = Trim(nf->FName);
    p.type = nf->Felttype;
    p.pos = newPos;
    p.length = nf->FLength;
    p.decimals = nf->FNumDecimals;
    p.cryptEntry = nf->FCryptEntryLength;
    newPos += nf->FLength;
    int k = oldDf->GetFieldNumber(nf->FName);
    if (k >= 0 && oldDf->FieldList[static_cast<std::size_t>(k)]->Felttype != ftQuestion) {
      const TeField& of = *oldDf->FieldList[static_cast<std::size_t>(k)];
      if (!ReviseCompatible(of.Felttype, nf->Felttype)) {
        ErrorMsg(ui, IncompatibleMessage(of, *nf));
        return result;
      }
      if (!decimalsAsked && of.Felttype == ftFloat && IsNumericType(nf->Felttype) &&
          nf->FNumDecimals < of.FNumDecimals) {
        decimalsAsked = true;
        std::string q = Format(GetText(20938), {p.name, std::to_string(nf->FNumDecimals),
                                                std::to_string(of.FNumDecimals)}) +
                        "\r" + GetText(20940);
        if (WarningDlg(ui, q) != mbOK) {
          result.status = ReviseStatus::Cancelled;
          return result;
        }
      }
      used[static_cast<std::size_t>(k)] = true;
      p.matched = true;
      p.oldPos = oldPos[static_cast<std::size_t>(k)];
      p.oldLength = of.FLength;
      p.oldType = of.Felttype;
      p.decrypt = of.Felttype == ftCrypt && !oldDf->Key.empty();
      p.conversion = ConversionFor(of, *nf);
    }
    plans.push_back(std::move(p));
  }

  // The new structure keeps the data file's label and password.
  newDf->FileLabel = oldDf->FileLabel;
  newDf->Key = oldDf->Key;
  newDf->QesFileName = qes;
  // A new password is asked for the data file the user knows, not for its work file.
  bool needsKey = false;
  for (const auto& f : newDf->FieldList) needsKey = needsKey || f->Felttype == ftCrypt;
  if (needsKey && newDf->Key.empty()) {
    newDf->RecFileName = rec;
    if (!AskNewPassword(ui, *newDf)) {
      result.status = ReviseStatus::Cancelled;
      return result;
    }
  }
  std::string work = ReviseWorkFileName(rec);
  newDf->RecFileName = work;
  WorkFileGuard guard(work);
  CreateResult created = CreateDataFile(ui, *newDf);
  if (created == CreateResult::Cancelled) {
    result.status = ReviseStatus::Cancelled;
    return result;
  }
  if (created != CreateResult::Created) return result;
  for (FieldPlan& p : plans) {
    p.encrypt = p.type == ftCrypt && !newDf->Key.empty();
    p.copyAsIs = p.matched && p.conversion == Conversion::None && !p.decrypt && !p.encrypt;
  }

  try {
    std::unique_ptr<RecReader> in = RecReader::Open(*oldDf);
    if (!in) throw ReviseStop{Format(GetText(20108), {rec}) + "\r" + GetText(20208)};
    std::unique_ptr<RecWriter> out = RecWriter::Append(*newDf);
    if (!out) throw ReviseStop{Format(GetText(20756), {work})};
    Transfer transfer(*oldDf, *newDf, std::move(plans), request.settings.firstId);
    long long total = oldDf->NumRecords;
    ui.progressBegin(GetText(20918), total);
    struct ProgressEnd {
      Interaction& ui;
      ~ProgressEnd() { ui.progressEnd(); }
    } progressEnd{ui};
    bool cancelArmed = true;
    std::string bytes;
    long long n = 0;
    // IsProgressStep is asked only where it can be true: each of the first
    // 1000 records, then every total/20th.
    const long long every = std::max(1LL, total / 20);
    long long nextAsk = 1;
    while (const char* record = in->Next()) {
      ++n;
      if (n >= nextAsk && IsProgressStep(total, n)) {
        std::string caption = Format(GetText(20942), {std::to_string(n), std::to_string(total)});
        caption.insert(caption.begin(), ' ');  // not " " + ...: GCC 12 warns falsely there
        ui.progressStep(n, caption);
        // Asked once per cancel request: a flag that stays set after "No" is not asked again.
        if (!ui.cancelRequested()) {
          cancelArmed = true;
        } else if (cancelArmed) {
          cancelArmed = false;
          if (ConfirmDlg(ui, GetText(20932), mbYes | mbNo) == mbYes) {
            result.status = ReviseStatus::Cancelled;
            return result;
          }
        }
      }
      if (n >= nextAsk) nextAsk = n < 1000 ? n + 1 : ((n - 1) / every + 1) * every + 1;
      transfer.convert(record, n, bytes);
      if (bytes.size() >= (1u << 20)) {
        out->Write(bytes);
        bytes.clear();
      }
    }
    out->Write(bytes);
    out->Close();
    result.records = n;
  } catch (const ReviseStop& stop) {
    ErrorMsg(ui, stop.message);
    return result;
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    return result;
  }

  // Old fields that nothing took over lose their data.
  if (oldDf->NumRecords > 0) {
    std::string lost;
    for (std::size_t i = 0; i < oldDf->FieldList.size(); ++i) {
      const TeField& f = *oldDf->FieldList[i];
      if (f.Felttype == ftQuestion || used[i]) continue;
      lost += (lost.empty() ? "" : ", ") + Trim(f.FName);
    }
    if (!lost.empty() && WarningDlg(ui, rec + ":\r" + GetText(20934) + "\r" + lost) != mbOK) {
      result.status = ReviseStatus::Cancelled;
      return result;
    }
  }

  oldDf.reset();  // closes the data file before it is renamed
  fs::path recPath(rec);
  std::string index = FindFileIgnoringCase(recPath.parent_path().empty() ? std::string(".")
                                                                          : recPath.parent_path().string(),
                                           recPath.stem().string() + ".eix");
  if (!index.empty()) RemoveQuietly(index);
  std::string old = OldDataFileName(rec);
  if (!SwapFiles(rec, work, old)) {
    ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + GetText(20206));
    return result;
  }
  guard.release();
  result.status = ReviseStatus::Revised;
  result.oldFileName = old;
  audit.finish(ui, result.records);
  InfoMsg(ui, Format(GetText(20936), {rec, old}));
  return result;
}

}  // namespace quendra::core
