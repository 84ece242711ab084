#include "core/tools/make_datafile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/crypto/crypto.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/files/file_lock.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace fs = std::filesystem;

namespace {

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(fs::path(name), ec);
}

// The index file beside a data file, found in any letter case; "" when none.
std::string IndexFileBeside(const std::string& recFileName) {
  fs::path p(recFileName);
  std::string folder = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
  return FindFileIgnoringCase(folder, p.stem().string() + ".eix");
}

bool HasExtension(const std::string& name, const std::string& ext) {
  std::string e = fs::path(name).extension().string();
  return e.size() == ext.size() && UpperCase(e) == UpperCase(ext);
}

}  // namespace

int FirstUnstorableLine(const TDatafileInfo& df) {
  for (const auto& f : df.FieldList) {
    if (f->FQuestY > kMaxStoredPosition || f->FQuestX > kMaxStoredPosition) return f->FQuestY;
    if (f->FFieldY > kMaxStoredPosition || f->FFieldX > kMaxStoredPosition) return f->FFieldY;
  }
  return 0;
}

std::string UnstorableLineMessage(const std::string& qesFileName, int line) {
  return Format(GetText(20440), {qesFileName, std::to_string(line)});
}

std::optional<std::string> ReadQuestionnaireFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::string ReadDataFileLabel(const std::string& recFileName) {
  std::ifstream in(recFileName, std::ios::binary);
  if (!in) return {};
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string upper = UpperCase(line);
  std::size_t pos = upper.find("FILELABEL: ");
  if (pos == std::string::npos) return {};
  return line.substr(pos + 11, kMaxFileLabelLength);
}

MakeDataFileResult MakeDataFile(Interaction& ui, const MakeDataFileRequest& request,
                                const TextMeasure& measure) {
  MakeDataFileResult result;
  std::unique_ptr<TDatafileInfo> df = NewDataFileInfo();
  if (!df) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return result;
  }
  const std::string& qes = request.qesFileName;
  const std::string& rec = request.recFileName;
  if (!FileExists(qes)) {
    ErrorMsg(ui, Format(GetText(22126), {qes}));
    return result;
  }
  if (Trim(rec).empty()) {
    ErrorMsg(ui, GetText(22336));
    return result;
  }
  // The extensions keep a mistyped name from replacing the questionnaire itself.
  if (!HasExtension(qes, ".qes")) {
    ErrorMsg(ui, Format(GetText(20140), {".QES"}));
    return result;
  }
  if (!HasExtension(rec, ".rec")) {
    ErrorMsg(ui, Format(GetText(20142), {".REC"}));
    return result;
  }

  bool replacing = FileExists(rec);
  std::string proposedLabel;
  if (replacing) {
    std::string head = Format(GetText(20444), {rec}) + " ";
    if (!request.overwriteConfirmed &&
        (WarningDlg(ui, head + GetText(20446) + "\r\r" + GetText(20448)) != mbOK ||
         WarningDlg(ui, head + GetText(20450) + "\r\r" + GetText(20452)) != mbOK)) {
      result.status = MakeStatus::Cancelled;
      return result;
    }
    proposedLabel = ReadDataFileLabel(rec);
  }

  std::optional<std::string> text = ReadQuestionnaireFile(qes);
  if (!text) {
    ErrorMsg(ui, Format(GetText(20406), {qes}));
    return result;
  }
  // Lines a data file cannot store are refused before any parsing (and before the label is asked).
  if (int line = FirstNonBlankLineAfter(*text, kMaxStoredPosition)) {
    ErrorMsg(ui, UnstorableLineMessage(qes, line));
    return result;
  }

  std::string label;
  if (request.label) {
    label = *request.label;
  } else {
    TextRequest ask;
    ask.caption = GetText(20410) + " " + rec;
    ask.prompt = GetText(20408);
    ask.initial = proposedLabel;
    label = ui.askText(ask).value_or(std::string());
  }
  df->FileLabel = label.substr(0, kMaxFileLabelLength);

  df->AutoFieldNames = request.autoFieldNames;
  df->UpdFieldNameInQuest = request.updFieldNameInQuest;
  QesSettings settings = request.settings;
  settings.datesTo10 = true;
  if (!ParseQuestionnaire(*df, *text, settings, measure)) {
    result.status = MakeStatus::ParseErrors;
    result.errorReport = std::move(*text);
    return result;
  }
  if (df->NumFields == 0) {
    ErrorMsg(ui, Format(GetText(20414), {qes}));
    return result;
  }
  if (int line = FirstUnstorableLine(*df)) {
    ErrorMsg(ui, UnstorableLineMessage(qes, line));
    return result;
  }

  // The file is written under a work name and takes the real name only when
  // complete (and flushed to the disk): an existing file stays as it was
  // until then. The work file goes when this ends any other way.
  DurableReplace swap(rec);
  if (swap.Busy()) {
    ErrorMsg(ui, DataFileInUseMessage(rec));
    return result;
  }
  df->QesFileName = qes;
  // The password of encrypted fields is asked for the name the user chose,
  // not for the work file.
  bool needsKey = false;
  for (const auto& f : df->FieldList) needsKey = needsKey || f->Felttype == ftCrypt;
  if (needsKey && df->Key.empty()) {
    df->RecFileName = rec;
    if (!AskNewPassword(ui, *df)) {
      result.status = MakeStatus::Cancelled;
      return result;
    }
  }
  df->RecFileName = swap.WorkPath();
  CreateResult created = CreateResult::Failed;
  try {
    created = CreateDataFile(ui, *df);
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    return result;
  }
  if (created == CreateResult::Cancelled) {
    result.status = MakeStatus::Cancelled;
    return result;
  }
  if (created == CreateResult::Failed) return result;
  // An index left from an earlier data file of this name would describe
  // other records: it goes before the new file takes the name.
  if (std::string index = IndexFileBeside(rec); !index.empty()) {
    std::error_code ec;
    if (!fs::remove(fs::path(index), ec) || ec) {
      ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + index + "\r" + GetText(20206));
      return result;
    }
  }
  if (!swap.Commit()) {
    ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + swap.Error() + "\r" + GetText(20206));
    return result;
  }
  df->RecFileName = rec;
  result.status = MakeStatus::Created;
  result.numFields = df->NumFields;
  InfoMsg(ui, Format(GetText(20418), {rec}));
  return result;
}

}  // namespace quendra::core
