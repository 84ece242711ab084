#pragma once
// Text file import: a questionnaire gives the fields, each line of a plain
// text file (delimited or fixed width) becomes one record of a new data file.
//
// The new data file is built under a work name beside its real name and only
// renamed into place once every line was read: a refused value, a cancelled
// run or a disk error leaves an existing file of that name as it was and
// nothing new under it.

#include <optional>
#include <string>

#include "core/interaction.h"
#include "core/qes/qes_parser.h"
#include "core/qes/text_measure.h"

namespace quendra::exchange {

enum class DateOrder : int { DMY = 0, MDY = 1, YMD = 2 };
enum class TextQuotes : int { TextFields = 0, AllFields = 1, None = 2 };

struct TextImportOptions {
  bool fixedFormat = false;
  char delimiter = ';';
  TextQuotes quotes = TextQuotes::TextFields;
  bool skipFirstLine = false;
  DateOrder dateOrder = DateOrder::DMY;
  char dateSeparator = '/';  // 0: dates are written without separator
  bool zeroPrefix = true;    // without separator: "05062004" rather than "5062004"
  bool fourDigitYears = true;
};

// Reads a date as the text file writes it and returns it in the format of
// date field type `fieldType` ("dd/mm/yyyy", "mm/dd/yyyy" or "yyyy/mm/dd"),
// or nullopt when the text is no date under these options.
std::optional<std::string> ConvertImportDate(const std::string& text, int fieldType,
                                             const TextImportOptions& options);

struct TextImportRequest {
  std::string qesFile;
  std::string textFile;
  std::string dataFile;  // the new .rec
  TextImportOptions options;
  bool autoFieldNames = true;       // "FieldNaming"
  bool updFieldNameInQuest = true;  // "UpdFName"
  core::QesSettings qesSettings;
  // The data file label; nullopt: asked for after the last line.
  std::optional<std::string> label;
};

enum class TextImportStatus { Imported, Cancelled, QesErrors, Failed };

struct TextImportResult {
  TextImportStatus status = TextImportStatus::Failed;
  std::int32_t records = 0;
  std::string errorReport;  // QesErrors: the questionnaire's error log
  int errorLine = 0;        // Failed on a line of the text file: its number
};

// Runs the import. Every failure but QesErrors is shown through `ui` before
// it is returned; on success the notes file gets a line and the closing
// message is shown.
TextImportResult ImportTextFile(core::Interaction& ui, const TextImportRequest& request,
                                const core::TextMeasure& measure);

}  // namespace quendra::exchange
