#pragma once
// The questionnaire (.qes) parser: turns questionnaire text into the field
// list of a data file, with field names, types, widths and the geometry of the
// data form. Text is Windows-1252.

#include <string>

#include "core/qes/text_measure.h"
#include "core/rec/datafile.h"

namespace quendra::core {

// Settings that steer the parser (from the program settings).
struct QesSettings {
  int nameCase = 0;         // "NameCase": 0 upper case, 1 lower case, 2 as typed
  int tabValue = 40;        // "TabValue": tab stop distance in pixels for "@"
  int lineHeight = 1;       // "LineHeight": 0, 1 or 2
  long long firstId = 1;    // "FirstID": initial value of ID number fields
  // Every date and today code gives a 10-character field (making, revising and
  // previewing); off only when a form is rebuilt from an existing data file.
  bool datesTo10 = true;
  // The text is the bytes of a questionnaire file: a UTF-8 file is converted
  // to Windows-1252 first (see DecodeTextFile). Off for text that already is
  // Windows-1252, such as a form rebuilt from a data file.
  bool fileBytes = true;
};

// Parses `text` into df.FieldList (which must be empty), using
// df.AutoFieldNames and df.UpdFieldNameInQuest. Sets df.NumFields.
// Returns true when no error was found and at least one field was made;
// otherwise `text` is replaced by the error report (one entry per error with
// the 1-based line number and the line) and false is returned. A character
// of a UTF-8 file that Windows-1252 cannot hold is such an error. Never throws
// on bad input.
bool ParseQuestionnaire(TDatafileInfo& df, std::string& text, const QesSettings& settings,
                        const TextMeasure& measure);

// The first line (1-based, lines ending in CR, LF or CR LF) after line `last`
// that is not blank, 0 when there is none. A questionnaire with such a line
// makes a field (or an error) on a line beyond `last`: a caller that cannot
// store such lines refuses it before parsing. Reads the text once.
int FirstNonBlankLineAfter(const std::string& text, int last);

// A field name of at most 10 characters for question text `question`, unique
// among the fields already in df.FieldList (trimmed, no padding).
std::string MakeFieldName(const std::string& question, const TDatafileInfo& df,
                          int nameCase = 0);

}  // namespace quendra::core
