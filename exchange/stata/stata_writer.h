#pragma once
// Stata binary data export (.dta) in one of four dialects: version 4/5
// (format 105), 6 (108), 7 (110) and 8 (113), little-endian. Carries variable
// names, display formats, variable labels, the integer value label sets and,
// for version 8, the extended missing values .a, .b and .c.
//
// The data part is collected in memory and the file is written whole in
// Finish(), so the observation count in the header is the number of records
// actually exported and a stopped export leaves nothing behind.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/export_writer.h"
#include "exchange/output_file.h"
#include "exchange/stata/stata_format.h"

namespace quendra::exchange {

// One value label set as written: the name in the file and its entries.
struct StataLabelSet {
  std::string key;   // the label name upper-cased, at most 40 characters
  std::string name;  // the name written into the file
  std::vector<std::pair<std::int32_t, std::string>> entries;
};

// The sets of the selected fields, in first-use order, and for each field the
// index of its set (-1: none). Only ftInteger and ftFloat fields without
// decimals take part; a set with a value that is not a whole number that fits
// a Stata long is left out, and so is a set without entries. Version 4/5
// tables hold 2-byte codes: a set with a code they cannot hold (or with more
// than 32767 entries) is left out and named in leftOut.
struct StataLabelPlan {
  std::vector<StataLabelSet> sets;
  std::vector<int> fieldSet;
  std::vector<std::string> leftOut;
};
StataLabelPlan PlanStataLabelSets(const std::vector<const core::TeField*>& fields, const stata::Dialect& dialect);

// The variable names written for `fields`: trimmed, cased by `nameCase`
// (0 upper, 1 lower, 2 as is), cut to the dialect's name length. Characters
// Stata does not take in a name become "_", a name that starts with a digit
// or is one of Stata's reserved words gets a leading "_", and a name met
// twice (after cutting) gets a number at its end.
std::vector<std::string> StataVariableNames(const std::vector<const core::TeField*>& fields,
                                            const stata::Dialect& dialect, int nameCase);

class StataWriter : public ExportWriter {
 public:
  StataWriter();
  ~StataWriter() override;
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  enum class Rule { Integer, Float, Text, Date, Boolean };
  struct Column {
    const core::TeField* field;
    stata::StorageType type;
    Rule rule;
    int width;            // bytes per value
    bool missingCodes;    // version 8: .a/.b/.c from the missing values
    std::string format;
    int labelSet = -1;
    // With missingCodes: the field's missing values, then the file's, trimmed,
    // each with its code (1 to 3), read once instead of for every record.
    std::vector<std::pair<std::string, int>> missingTexts;
  };

  void WriteHeader(ExportContext& context);
  void WriteValue(ExportContext& context, const Column& c, char* p);
  void WriteMissing(const Column& c, int code, char* p) const;  // code 0 ".", 1-3 ".a"-".c"

  const stata::Dialect* dialect_ = nullptr;
  std::unique_ptr<OutputFile> out_;
  std::vector<Column> columns_;
  std::vector<std::string> names_;
  StataLabelPlan labels_;
  std::size_t rowWidth_ = 0;  // the rows go straight to out_, the count is set in the header at the end
  bool labelsCut_ = false;
};

}  // namespace quendra::exchange
