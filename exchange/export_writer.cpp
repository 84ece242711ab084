#include "exchange/export_writer.h"

#include "exchange/datafile_writer.h"
#include "exchange/text_writer.h"

namespace quendra::exchange {

std::unique_ptr<ExportWriter> MakeExportWriter(ExportKind kind) {
  switch (kind) {
    case ExportKind::Text: return std::make_unique<TextWriter>();
    case ExportKind::DataFile: return std::make_unique<DataFileWriter>();
    default: return nullptr;
  }
}

}  // namespace quendra::exchange
