#include "app/exchange/stata_import_flow.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <string>

#include "app/common/doc_flow_context.h"
#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/exchange/import_form.h"
#include "core/interaction.h"
#include "exchange/readstat/readstat_reader.h"
#include "exchange/stata/stata_format.h"
#include "exchange/stata/stata_reader.h"

namespace quendra::app {
namespace {

enum class DtaReader { Classic, ReadStat, Refused, Unreadable };

struct DtaKind {
  DtaReader reader = DtaReader::Unreadable;
  int format = 0;  // the format number, 0 when the file names none
};

// Which reader takes a .dta, from its first bytes: formats 105 to 113 have
// the classic layout, 114 and 115 its wider format strings (ReadStat reads
// them), 117 and 118 begin with an XML-like header naming their release.
DtaKind KindOfDta(const QString& path) {
  QFile f(path);
  // A file that cannot be read is told about by the classic reader.
  if (!f.open(QIODevice::ReadOnly)) return {DtaReader::Classic, 0};
  const QByteArray head = f.read(64);
  static const QByteArray kTag = "<stata_dta><header><release>";
  if (head.startsWith(kTag)) {
    const int format = std::atoi(head.mid(kTag.size(), 3).constData());
    if (format == 117 || format == 118) return {DtaReader::ReadStat, format};
    return {DtaReader::Refused, format};
  }
  if (head.startsWith("<stata_dta>")) return {DtaReader::Refused, 0};
  if (head.isEmpty()) return {DtaReader::Unreadable, 0};
  const int first = static_cast<unsigned char>(head[0]);
  if (exchange::stata::DialectOfFormatByte(first)) return {DtaReader::Classic, first};
  if (first == 114 || first == 115) return {DtaReader::ReadStat, first};
  // Stata's own format numbers lie between 102 and 119; anything else is no
  // Stata file at all.
  if (first >= 102 && first <= 119 && head.size() >= 2 && (head[1] == 1 || head[1] == 2))
    return {DtaReader::Refused, first};
  return {DtaReader::Unreadable, 0};
}

}  // namespace

bool ImportStataCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  SetCurrentImportKind(ImportKind::Stata);
  TImportForm form(ui, ImportKind::Stata, context.parent);
  if (!context.run(form)) return false;
  const ImportChoices choices = form.choices();

  const std::string stataFile = PathFromQt(QFileInfo(choices.importFile).absoluteFilePath());
  const std::string dataFile = PathFromQt(QFileInfo(choices.dataFile).absoluteFilePath());
  const int nameCase = context.settings ? context.settings->nameCase : 1;
  const DtaKind kind = KindOfDta(choices.importFile);
  static const std::string kReadable = "It reads formats 105 to 118.";
  switch (kind.reader) {
    case DtaReader::Refused:
      core::ErrorMsg(ui, stataFile + " is a Stata file of a version this program cannot read" +
                             (kind.format ? " (format " + std::to_string(kind.format) + ")" : std::string()) + ". " +
                             kReadable);
      return false;
    case DtaReader::Unreadable:
      core::ErrorMsg(ui, stataFile + " is not a Stata data file. " + kReadable);
      return false;
    case DtaReader::ReadStat: {
      exchange::NativeImportRequest request;
      request.format = exchange::NativeFormat::Dta118;
      request.sourceFile = stataFile;
      request.dataFile = dataFile;
      request.nameCase = nameCase;
      if (exchange::ImportNativeFile(ui, request).status != exchange::NativeImportStatus::Imported) return false;
      break;
    }
    case DtaReader::Classic: {
      exchange::StataImportRequest request;
      request.stataFile = stataFile;
      request.dataFile = dataFile;
      request.nameCase = nameCase;
      if (exchange::ImportStataFile(ui, request).status != exchange::StataImportStatus::Imported) return false;
      break;
    }
  }
  if (context.addRecentFile) context.addRecentFile(dataFile);
  return true;
}

}  // namespace quendra::app
