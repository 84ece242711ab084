/*
 * Chooses the writer class for an export kind and hands the caller a new object to own, which then
 * goes through the calls set out in ExportWriter.
 */
#include "exchange/export_writer.h"

#include "exchange/datafile_writer.h"
#include "exchange/dbase/dbase_writer.h"
#include "exchange/excel/xls_writer.h"
#include "exchange/readstat/readstat_writer.h"
#include "exchange/spss_sas/command_file_writer.h"
#include "exchange/stata/stata_writer.h"
#include "exchange/text_writer.h"
#include "exchange/xlsx/xlsx_writer.h"

namespace quendra::exchange {

std::unique_ptr<ExportWriter> MakeExportWriter(ExportKind kind) {
  switch (kind) {
    case ExportKind::Text: return std::make_unique<TextWriter>();
    case ExportKind::DataFile: return std::make_unique<DataFileWriter>();
    case ExportKind::Stata: return std::make_unique<StataWriter>();
    case ExportKind::DBase: return std::make_unique<DBaseWriter>();
    case ExportKind::Excel: return std::make_unique<ExcelWriter>();
    // SPSS and SAS share one class, told apart by its argument, as do the three ReadStatWriter
    // formats below.
    case ExportKind::Spss: return std::make_unique<CommandFileWriter>(CommandFileWriter::Package::Spss);
    case ExportKind::Sas: return std::make_unique<CommandFileWriter>(CommandFileWriter::Package::Sas);
    case ExportKind::Sav: return std::make_unique<ReadStatWriter>(NativeFormat::Sav);
    case ExportKind::Dta118: return std::make_unique<ReadStatWriter>(NativeFormat::Dta118);
    case ExportKind::Xpt: return std::make_unique<ReadStatWriter>(NativeFormat::Xpt);
    case ExportKind::Xlsx: return std::make_unique<XlsxWriter>();
    // ListData and Codebook end here, so the result must be tested for null. A new kind without a
    // case also compiles and only shows up as null at run time.
    default: return nullptr;
  }
}

}  // namespace quendra::exchange
