#pragma once
// Native statistics-package files written through ReadStat's library: an SPSS
// system file (.sav), a Stata 14+ file (.dta format 118) and a SAS transport
// file (.xpt, version 5).
//
// What goes where:
//  - numbers (integer, ID number, float) are numeric with the field's width
//    and decimals as display format; Booleans are 1 (Y, y, 1) and 0 (N, n, 0);
//    numbers of more than 15 digits are held as the nearest double, and the
//    closing message names the fields that had such values;
//  - dates are dates of the package (SPSS ADATE/EDATE/SDATE, Stata %td with
//    the field's day order, SAS MMDDYY/DDMMYY/YYMMDD), a date without a year
//    (5 characters) is text; other fields are text;
//  - variable labels, and value labels of integer fields (a set on any other
//    field is left out and reported; .xpt holds no value labels);
//  - missing values of the field (or the data file's global ones): .sav
//    declares them user-missing; .dta and .xpt store them as .a, .b and .c;
//  - texts are converted to UTF-8 for .sav and .dta; the header texts of
//    .xpt are ASCII (letters lose their accents); labels longer than the
//    format holds are cut. What was cut, left out or changed is told in the
//    export's closing message.
// Names follow NativeVariableNames. ReadStat must be told the number of rows
// (and the width of each text) before the first row, so the records are
// measured in a first walk (MeasureRecord) and each row is then handed to
// ReadStat as it is read; no row is kept. The file is written under a
// temporary name and renamed by Finish().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/export_values.h"
#include "exchange/export_writer.h"
#include "exchange/output_file.h"
#include "exchange/readstat/native_names.h"

struct readstat_writer_s;
struct readstat_variable_s;

namespace quendra::exchange {

class ReadStatWriter : public ExportWriter {
 public:
  explicit ReadStatWriter(NativeFormat format);
  ~ReadStatWriter() override;
  bool Begin(ExportContext& context) override;
  bool measuresFirst() const override { return true; }
  void MeasureRecord(ExportContext& context) override;
  const std::vector<const core::TeField*>* measuredFields() const override { return &textFields_; }
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

  // Where ReadStat's bytes go.
  struct Sink {
    OutputFile* out = nullptr;
    std::string error;  // a failed write, rethrown once ReadStat has returned
  };
  struct WriterFree {
    void operator()(readstat_writer_s* w) const;
  };

 private:
  enum class Rule { Number, Date, Boolean, Text };
  struct Column {
    const core::TeField* field;
    Rule rule;
    bool int32 = false;          // .dta: a labelled integer stored as long
    std::vector<double> missing; // the field's missing values as numbers, in code order
    int labelSet = -1;
    std::size_t width = 1;       // text: the widest value in bytes
    std::size_t slot = 0;        // index into a row's numbers or texts
  };
  struct LabelSet {
    std::string key;   // the set's name upper-cased
    std::string name;  // as written
    std::vector<std::pair<double, std::string>> entries;
  };

  void PlanLabels(ExportContext& context);
  // The header: variables, labels, formats, missing values, the row count.
  void StartWriting(ExportContext& context);
  // The text of a text column as stored (UTF-8 for .sav and .dta, cut to the
  // format's width): `v` itself when plain short ASCII, else `scratch`.
  const std::string& StoredText(const std::string& v, std::string& scratch);


  NativeFormat format_;
  std::unique_ptr<OutputFile> out_;
  std::vector<Column> columns_;
  std::vector<const core::TeField*> textFields_;  // the fields of the text columns
  std::vector<std::string> names_;
  std::vector<LabelSet> labels_;
  std::size_t numericCount_ = 0, textCount_ = 0;
  // One row while it is handed over: numbers (with their missing codes in
  // `tags_`) and the texts' stored forms.
  std::vector<double> numbers_;
  std::vector<char> tags_;  // 0 value, '.' system missing, 'a'-'c' a missing code
  std::vector<const std::string*> texts_;
  std::vector<std::string> converted_;  // per text column, for values not stored as they stand
  std::int64_t measured_ = 0, rows_ = 0;
  std::unique_ptr<readstat_writer_s, WriterFree> writer_;
  Sink sink_;
  std::vector<readstat_variable_s*> vars_;
  bool started_ = false;
  bool cut_ = false;                        // a label was cut to the format's length
  std::vector<std::string> transliterated_;  // header texts that lost their accents (.xpt)
  std::vector<std::string> notes_;  // what was cut or left out, told once in the closing message
  InexactValueCount inexact_;       // numbers a double cannot hold as written
};

}  // namespace quendra::exchange
