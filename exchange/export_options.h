#pragma once
// What an export (or a report that walks records the same way) is asked to
// do: the kind of output and the options the export dialog collects. The
// dialog, the command line and the tests fill an ExportOptions value; writers
// read that value and nothing else.

#include <cstdint>
#include <string>
#include <vector>

#include "core/rec/datafile.h"

namespace quendra::exchange {

// Kinds of export. The numbers are the ones the program has always used;
// 4 (a questionnaire made from a data file) does not go through this flow.
enum class ExportKind : int {
  Text = 0,
  DBase = 1,
  Excel = 2,
  Stata = 3,
  ListData = 5,  // the list-of-data report: the dialog's list mode
  Spss = 6,
  Sas = 7,
  DataFile = 8,  // a copy into a new data file with its check file
  Codebook = 9,  // the codebook report: the dialog's codebook mode
  // Native files of today's statistics packages and spreadsheets.
  Sav = 20,      // SPSS system file
  Dta118 = 21,   // Stata 14 and later (format 118)
  Xpt = 22,      // SAS transport, version 5
  Xlsx = 23,     // Excel workbook
};

// How a kind presents itself. Text numbers are 0 where the kind has none.
struct ExportKindInfo {
  ExportKind kind;
  int menuText;                  // the menu entry
  const char* defaultExtension;  // ".txt"; "" for the report modes
  int captionText;               // the dialog caption; 0: the dialog's own caption
  int browseFilterText;          // the browse filter entry ("Text file (*.txt)")
};
const ExportKindInfo& KindInfo(ExportKind kind);
// True for the kinds that write an output file (not the report modes).
bool WritesFile(ExportKind kind);

// The name the dialog proposes: the data file name with its extension
// replaced by the kind's default extension. For a new data file the
// extension becomes ".new" and ".rec" follows ("survey.rec" -> "survey.new.rec").
std::string DefaultOutputName(const std::string& dataFile, ExportKind kind);
// The extension an output name must end with (upper case: ".TXT", ".REC").
std::string RequiredExtension(ExportKind kind);

// Letter case of field names in headers (the NameCase setting).
enum NameCase : int { kNameUpper = 0, kNameLower = 1, kNameAsIs = 2 };

// A field name as the text, dBase and Excel writers put it in their headers:
// trimmed, cut to 20 characters, then upper- or lower-cased by `nameCase`
// (A-Z only; any other value leaves it as it is).
std::string FormatExportFieldName(const std::string& name, int nameCase);

// Bytes of a text export: Windows-1252 as stored, or UTF-8 (with or without
// a byte-order mark) for readers that expect it.
enum class TextEncoding : int { Windows1252, Utf8, Utf8Bom };

struct ExportOptions {
  std::string outputFile;         // validated: carries the kind's extension
  bool allRecords = true;         // false: the range fromRecord..toRecord
  std::string fromRecord = "1";   // as typed; not a whole number means 1
  std::string toRecord;           // as typed; not a whole number means the record count
  bool skipDeleted = true;
  bool useFilter = false;
  std::string filterText;         // an expression of the check language
  bool useIndexOrder = true;      // only counts when the data file has key fields
  // Positions in the data file's FieldList, in export order; never ftQuestion.
  std::vector<int> fields;
  char separator = ';';
  bool textQualifier = true;      // quote text values
  bool namesInFirstLine = true;
  int nameCase = kNameUpper;      // FormatExportFieldName
  TextEncoding textEncoding = TextEncoding::Windows1252;
  int stataVersion = 6;           // 4, 6, 7 or 8
  int stataNameCase = 1;          // 0 upper, 1 lower, 2 as is
  int listWidth = 80;             // list of data: line width
  int listColumns = 3;            // list of data: fields per line
  bool listLabels = false;        // list of data: value labels instead of values
  bool codebookAllChecks = false;
};

// Every field except ftQuestion fields, in the data file's order.
std::vector<int> ExportableFields(const core::TDatafileInfo& df);
// The options the dialog starts with for `df`: every exportable field, the
// range 1 to the record count, the default output name.
ExportOptions DefaultExportOptions(const core::TDatafileInfo& df, ExportKind kind);

// Export counters, reset at the start of every export.
struct ExportCounters {
  std::int32_t fieldsExported = 0;
  std::int32_t recordsExported = 0;
  // What the reader of the output must know (a renamed variable, values the
  // format could not hold exactly): one Windows-1252 sentence each, added to
  // the closing message in the order given.
  std::vector<std::string> notes;
};

}  // namespace quendra::exchange
