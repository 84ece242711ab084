/*
 * Turns a Stata .dta file, read whole into memory, into a data file and, where there are labels or
 * missing-value codes to keep, a check file. ParseStataFile takes the header, variables and label
 * tables apart and finds where the records start; ImportRun::Run builds the fields from that and
 * decodes record after record through DecodeValue. Decoding also fills the fields' missing values,
 * so the check file can only be made after the last record. ImportStataFile shows the errors
 * thrown on the way and then returns a default result.
 */
#include "exchange/stata/stata_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "checks/check_file_save.h"
#include "checks/check_writer.h"
#include "core/error.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/notes.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/imported_field.h"
#include "exchange/output_file.h"

namespace quendra::exchange {
namespace {

using stata::Dialect;
using stata::StorageType;

// The message in ParseStataFile spells this limit out as text, so the two have to change together.
constexpr int kMaxVariables = 800;

const char* const kReadError = "Error reading data from Stata file";

// Bounds-checked reading of the file's bytes in its byte order.
class Bytes {
 public:
  // Keeps a view and no copy, so the bytes have to outlive this object.
  Bytes(std::string_view data, bool bigEndian) : data_(data), big_(bigEndian) {}
  std::size_t size() const { return data_.size(); }
  // Written as a subtraction because pos + n could wrap round for a huge n taken from the file;
  // the first test keeps the difference from going below zero.
  bool has(std::size_t pos, std::size_t n) const { return pos <= data_.size() && n <= data_.size() - pos; }
  void need(std::size_t pos, std::size_t n, const char* what) const {
    if (!has(pos, n)) Fail(std::string(kReadError) + ": the file ends inside " + what + ".");
  }
  // Does no bounds check of its own, so callers go through has or need first. The bytes 01 02 give
  // 258 in a big-endian file and 513 in a little-endian one.
  std::uint64_t u(std::size_t pos, int n) const {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      const auto b = static_cast<std::uint8_t>(data_[pos + static_cast<std::size_t>(big_ ? i : n - 1 - i)]);
      v = (v << 8) | b;
    }
    return v;
  }
  std::int64_t s(std::size_t pos, int n) const {
    // Flipping the sign bit and subtracting it extends the sign: the byte 255 becomes 127, less
    // 128 is -1.
    const std::uint64_t v = u(pos, n);
    const std::uint64_t sign = 1ULL << (8 * n - 1);
    return static_cast<std::int64_t>(v ^ sign) - static_cast<std::int64_t>(sign);
  }
  // Bytes up to the first zero within `n`.
  std::string text(std::size_t pos, std::size_t n) const {
    // substr throws when pos is past the end, while a count that runs over the end is simply cut.
    if (pos > data_.size()) return {};
    std::string_view v = data_.substr(pos, n);
    return std::string(v.substr(0, v.find('\0')));
  }

 private:
  std::string_view data_;
  bool big_;
};

// Touches ASCII letters only, so accented bytes pass through unchanged whatever the locale.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The field type, length and decimals of a numeric variable from its format.
void FieldFromFormat(StataVariable& v, const std::string& rawFormat) {
  const std::string format = core::Trim(Upper(rawFormat));
  if (format.rfind("%D", 0) == 0 || format.rfind("%TD", 0) == 0) {
    v.fieldType = core::ftDateDMY;
    v.length = 10;
    // Day and month order follows whichever code comes first. Month names and numeric months are
    // both folded to M: "%dN/D/CY" becomes "M/D/CY", so it is month first. A bare "%d" has neither
    // code and stays day first.
    std::string rest = format.substr(format[1] == 'T' ? 3 : 2);
    for (char& c : rest)
      if (c == 'L' || c == 'N') c = 'M';
    const std::size_t d = rest.find('D'), m = rest.find('M');
    if (d != std::string::npos && (m == std::string::npos || m < d)) v.fieldType = core::ftDateMDY;
    return;
  }
  const std::size_t dot = format.find('.');
  if (dot == std::string::npos) Fail(core::Format("Unknown format specified for variable %s", {v.name}));
  // Walks back from the dot to the start of the width: "%9.2f" gives length 9 and decimals 2. Both
  // loops stop once the number reaches 1000, so a long run of digits cannot overflow.
  std::size_t b = dot;
  while (b > 0 && format[b - 1] >= '0' && format[b - 1] <= '9') --b;
  int length = 0, decimals = 0;
  for (std::size_t i = b; i < dot && length < 1000; ++i) length = length * 10 + (format[i] - '0');
  for (std::size_t i = dot + 1; i + 1 < format.size() && format[i] >= '0' && format[i] <= '9' && decimals < 1000; ++i)
    decimals = decimals * 10 + (format[i] - '0');
  // The whole-number types take their size from the type and ignore the width in the format. Only
  // a byte becomes ftInteger; int and long become ftFloat without decimals.
  v.fieldType = core::ftFloat;
  v.decimals = 0;
  switch (v.type) {
    // Room for the sign of the smallest value of the type as well.
    case StorageType::Byte: v.fieldType = core::ftInteger, v.length = 4; return;
    case StorageType::Int: v.length = 6; return;
    case StorageType::Long: v.length = 11; return;
    default: break;
  }
  // General and exponential formats such as "%9.0g" say little about the digits needed, so these
  // fields get 18 columns with 4 decimals.
  if (format.empty() || format.back() != 'F' || length < 1) {
    v.length = 18, v.decimals = 4;
    return;
  }
  if (decimals > 4) {  // the data file keeps 4 decimals; the import asks before rounding
    // "%12.6f" loses two decimals and two columns and becomes length 10 with 4 decimals.
    v.roundTo4 = true;
    length -= decimals - 4;
    decimals = 4;
  }
  // Leaves room for one digit and the point: "%3.2f" is widened from 3 to 4.
  if (decimals > 0 && length < decimals + 2) length = decimals + 2;
  v.length = std::min(length, core::kMaxNumericLength);
  v.decimals = decimals;
}

// Only ASCII letters and digits, at most 10 characters, cased; "V" and the
// variable's number when nothing is left.
std::string CleanName(const std::string& raw, int nameCase, std::size_t index) {
  std::string name;
  for (char c : raw) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
    // 0 gives upper case and 1 lower case; with other values the letters stay as they are.
    if (nameCase == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (nameCase == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    name += c;
  }
  // A name that starts with a digit gets the prefix as well: as third variable in upper case,
  // "_2nd" loses its underscore and becomes "V32ND".
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = (nameCase == 1 ? "v" : "V") + std::to_string(index + 1) + name;
  return name.substr(0, core::kMaxFieldNameLength);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Upper(core::Trim(a)) == Upper(core::Trim(b)); }

// One way to read the label tables; ParseStataFile may try several on the same bytes.
struct LabelLayout {
  bool shortTables;    // 2-byte count and values, 8-byte labels
  std::size_t nameWidth;
};

// Reads the value label tables from `pos` to the end; the message of the
// first fault, or an empty text.
std::string ReadLabelTables(const Bytes& in, std::size_t pos, const LabelLayout& layout,
                            std::vector<StataValueLabels>& sets) {
  const std::string damaged = std::string(kReadError) + ": a value label table is damaged.";
  const std::string truncated = std::string(kReadError) + ": the file ends inside a value label table.";
  while (true) {
    StataValueLabels set;
    if (layout.shortTables) {
      // Too few bytes for another count is the normal end of the tables. Running out later, inside
      // a table, is an error.
      if (!in.has(pos, 2)) break;
      if (!in.has(pos, 2 + layout.nameWidth)) return truncated;
      const std::size_t count = in.u(pos, 2);
      set.name = in.text(pos + 2, layout.nameWidth);
      pos += 2 + layout.nameWidth;
      // An entry takes 10 bytes, a 2-byte code and an 8-byte label. All codes come first, so with
      // 3 entries the labels start 6 bytes in.
      if (!in.has(pos, count * 10)) return truncated;
      for (std::size_t k = 0; k < count; ++k)
        set.entries.emplace_back(static_cast<std::int32_t>(in.s(pos + 2 * k, 2)), in.text(pos + 2 * count + 8 * k, 8));
      pos += count * 10;
    } else {
      if (!in.has(pos, 4)) break;
      const std::uint64_t len = in.u(pos, 4);
      if (!in.has(pos + 4, layout.nameWidth + 3) || !in.has(pos + 4 + layout.nameWidth + 3, len)) return truncated;
      set.name = in.text(pos + 4, layout.nameWidth);
      pos += 4 + layout.nameWidth + 3;
      if (len < 8) return damaged;
      const std::uint64_t count = in.u(pos, 4), textLen = in.u(pos + 4, 4);
      // count is bounded by len / 8 before it is multiplied. With len 40 and 2 entries, 8 + 16
      // bytes are used and the texts may take at most 16.
      if (count > len / 8 || 8 + 8 * count + textLen > len) return damaged;
      const std::size_t offsets = pos + 8, values = offsets + 4 * count, texts = values + 4 * count;
      for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t off = in.u(offsets + 4 * k, 4);
        // Offsets come from the file and have to fall inside the text block, or the read would
        // stray into whatever follows it.
        if (off >= textLen) return damaged;
        set.entries.emplace_back(static_cast<std::int32_t>(in.s(values + 4 * k, 4)),
                                 in.text(texts + off, static_cast<std::size_t>(textLen - off)));
      }
      // Moves on by the declared length, so spare bytes at the end of a table are stepped over.
      pos += len;
    }
    // Fields find their set by name, so a name has to be unique. A wrong layout can also end up
    // here, and the caller then tries the next one.
    for (const StataValueLabels& other : sets)
      if (other.name == set.name) return "Duplicate value label name found";
    sets.push_back(std::move(set));
  }
  return {};
}

}  // namespace

std::string StataCheckFileName(const std::string& dataFile) {
  const std::size_t slash = dataFile.find_last_of('/');
  const std::size_t dot = dataFile.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return dataFile + ".chk";
  return dataFile.substr(0, dot) + ".chk";
}

// The result holds an offset to the records and not the records themselves, so the caller has to
// keep the bytes for decoding.
StataFile ParseStataFile(std::string_view data, int nameCase) {
  StataFile file;
  if (data.empty()) Fail("Unknown version of Stata file");
  file.dialect = stata::DialectOfFormatByte(static_cast<std::uint8_t>(data[0]));
  if (!file.dialect) Fail("Unknown version of Stata file");
  const Dialect& d = *file.dialect;
  // The size test comes first and covers the reads at fixed places in the header below.
  if (data.size() < static_cast<std::size_t>(d.headerSize) || (data[1] != 1 && data[1] != 2) || data[2] != 1)
    Fail("Incorrect format for Stata file");
  file.bigEndian = data[1] == 1;
  const Bytes in(data, file.bigEndian);

  const int nvar = static_cast<int>(in.u(4, 2));
  if (nvar > kMaxVariables)
    Fail(core::Format("The Stata file contains %d variables.~A maximum of 800 variables can be imported.",
                      {std::to_string(nvar)}));
  if (nvar == 0) Fail("The Stata file contains no variables.");
  // Read as a signed number, so that a count with its top bit set is refused and not taken for
  // billions of records.
  const std::int64_t nobs = in.s(6, 4);
  if (nobs < 0) Fail("Incorrect format for Stata file");
  file.nobs = static_cast<std::int32_t>(nobs);
  // The label goes into the data file's header line: no control characters there.
  std::string dataLabel = in.text(10, static_cast<std::size_t>(d.labelLength + 1));
  for (char& c : dataLabel)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  file.dataLabel = core::Trim(dataLabel).substr(0, core::kMaxFileLabelLength);

  const std::size_t n = static_cast<std::size_t>(nvar);
  const std::size_t W = static_cast<std::size_t>(d.nameWidth);
  const std::size_t L1 = static_cast<std::size_t>(d.labelLength + 1);
  const std::size_t typesAt = static_cast<std::size_t>(d.headerSize);
  // The blocks follow each other: 1 type byte per variable, names, the sort list of n + 1 two-byte
  // entries, 12-byte formats, label set names and variable labels. With format 105 and 3 variables
  // they start at 60, 63, 90, 98, 134 and 161, and the expansion fields at 257.
  const std::size_t namesAt = typesAt + n;
  const std::size_t formatsAt = namesAt + n * W + 2 * n + 2;
  const std::size_t labelNamesAt = formatsAt + 12 * n;
  const std::size_t varLabelsAt = labelNamesAt + n * W;
  const std::size_t expansionAt = varLabelsAt + n * L1;
  // This one check covers the reads in the loop below, which index the blocks directly.
  in.need(typesAt, expansionAt - typesAt, "the variable descriptions");

  std::vector<std::string> taken;
  for (std::size_t i = 0; i < n; ++i) {
    StataVariable v;
    const int code = static_cast<std::uint8_t>(data[typesAt + i]);
    const std::string rawName = in.text(namesAt + i * W, W);
    int stringLength = 0;
    if (d.newTypeCodes) {
      switch (code) {
        case 251: v.type = StorageType::Byte; break;
        case 252: v.type = StorageType::Int; break;
        case 253: v.type = StorageType::Long; break;
        case 254: v.type = StorageType::Float; break;
        case 255: v.type = StorageType::Double; break;
        default:
          if (code < 1 || code > 244) Fail("Unknown variable type found in Stata file");
          stringLength = code;
      }
    } else {
      switch (code) {
        case 'b': v.type = StorageType::Byte; break;
        case 'i': v.type = StorageType::Int; break;
        case 'l': v.type = StorageType::Long; break;
        case 'f': v.type = StorageType::Float; break;
        case 'd': v.type = StorageType::Double; break;
        default:
          // Older formats store a string type as 127 plus its length, so 137 is a string of 10 and
          // 128 is the shortest.
          if (code < 128) Fail("Unknown variable type found in Stata file");
          stringLength = code - 127;
      }
    }
    // Indexed by StorageType in the order of its declaration; the two have to change together.
    static constexpr int kWidths[] = {1, 2, 4, 4, 8};
    if (stringLength > 0) {
      v.type = StorageType::String;
      v.width = stringLength;
    } else {
      v.width = kWidths[static_cast<int>(v.type)];
    }

    v.name = CleanName(rawName, nameCase, i);
    // Cleaning and cutting can make different Stata names equal. The number goes at the end, and a
    // name of full length gives up its tail: ABCDEFGHIJ becomes ABCDEFGHI1.
    for (int k = 1;; ++k) {
      bool clash = false;
      for (const std::string& t : taken) clash = clash || SameIgnoringCase(t, v.name);
      if (!clash) break;
      const std::string number = std::to_string(k);
      v.name = v.name.substr(0, std::min(v.name.size(), core::kMaxFieldNameLength - number.size())) + number;
      if (k > 9999) Fail("Incorrect format for Stata file");
    }
    taken.push_back(v.name);

    if (v.type == StorageType::String) {
      if (stringLength > core::kMaxTextLength)
        Fail(core::Format("The text variable %s is wider than 80 characters.", {rawName}) +
             "~This variable cannot be imported into Quendra.");
      v.fieldType = core::ftText;
      v.length = stringLength;
    } else {
      FieldFromFormat(v, in.text(formatsAt + 12 * i, 12));
    }
    v.labelName = in.text(labelNamesAt + i * W, W).substr(0, 40);
    if (v.type == StorageType::String) v.labelName.clear();

    std::string label = core::Trim(in.text(varLabelsAt + i * L1, L1));
    // 48 characters and two dots make 50 again.
    if (label.size() > 50) label = label.substr(0, 48) + "..";
    for (char& c : label)
      if (c == '#' || c == '<' || c == '>' || c == '_' || static_cast<unsigned char>(c) < 32) c = ' ';
    // A label that only repeats the name, as stored or as cleaned, is dropped.
    if (SameIgnoringCase(label, rawName) || SameIgnoringCase(label, v.name)) label.clear();
    v.label = core::Trim(label);
    file.rowWidth += static_cast<std::size_t>(v.width);
    file.variables.push_back(std::move(v));
  }

  // Expansion fields: a type byte and a length, until both are zero.
  const int lenBytes = d.expansionLen;
  std::size_t pos = expansionAt;
  // The records begin right after the closing zero entry. Each length is checked before pos moves,
  // so pos stays inside the file; if the bytes run out without that entry, the size check on the
  // records decides.
  while (in.has(pos, 1 + static_cast<std::size_t>(lenBytes))) {
    const int type = static_cast<std::uint8_t>(data[pos]);
    const std::uint64_t len = in.u(pos + 1, lenBytes);
    pos += 1 + static_cast<std::size_t>(lenBytes);
    if (type == 0 && len == 0) break;
    in.need(pos, len, "the expansion fields");
    pos += len;
  }
  file.dataOffset = pos;
  // Multiplied in 64 bits, since a record count near the 32-bit limit times the row width would
  // not fit in 32.
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(file.nobs) * file.rowWidth;
  if (!in.has(pos, dataBytes))
    Fail(core::Format(std::string(kReadError) + ": the file declares %d records of %d bytes; it holds only %d of them.",
                      {std::to_string(file.nobs), std::to_string(file.rowWidth),
                       std::to_string(file.rowWidth ? (in.size() - pos) / file.rowWidth : 0)}));
  pos += static_cast<std::size_t>(dataBytes);

  // Value label tables, in the dialect's own layout. Files of formats 105
  // and 108 written by other programs (and by earlier releases of this one)
  // may hold the later layout with a 33-byte or 9-byte name instead: the
  // first layout that reads to the end of the file is taken.
  std::vector<LabelLayout> layouts{{d.shortLabelTables, static_cast<std::size_t>(d.labelTableNameWidth)}};
  if (d.version == 4) layouts.insert(layouts.end(), {{false, 33}, {false, 9}});
  if (d.version == 6) layouts.push_back({false, 33});
  std::string firstError;
  for (const LabelLayout& layout : layouts) {
    // A failed attempt may have left sets it had read before the fault.
    file.labelSets.clear();
    const std::string error = ReadLabelTables(in, pos, layout, file.labelSets);
    if (error.empty()) return file;
    // If no layout fits, the error shown is that of the dialect's own layout, which is tried
    // first.
    if (firstError.empty()) firstError = error;
  }
  Fail(firstError);
}

namespace {

// The text that stands for .a, .b or .c (code 1-3) in a field like `v`:
// its whole digits and decimals all 9, 8 or 7.
std::string CodePattern(const StataVariable& v, int code) {
  // Length 4 without decimals gives 9999 for .a and 8888 for .b; length 8 with 2 decimals gives
  // 99999.99, which fills the field exactly.
  const char digit = static_cast<char>('9' - (code - 1));
  if (v.decimals <= 0) return std::string(static_cast<std::size_t>(v.length), digit);
  const int whole = std::max(v.length - v.decimals - 1, 1);
  return std::string(static_cast<std::size_t>(whole), digit) + "." +
         std::string(static_cast<std::size_t>(v.decimals), digit);
}

// The number stored for a float or double variable at `pos`.
double StoredReal(const Bytes& in, std::size_t pos, const StataVariable& v) {
  // u puts the bytes in order for either kind of file, and memcpy then takes the bits over as a
  // number without converting them.
  if (v.type == StorageType::Float) {
    const auto bits = static_cast<std::uint32_t>(in.u(pos, 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  const std::uint64_t bits = in.u(pos, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Fills `out` with one value; returns the missing code (1-3 for .a-.c), 0 otherwise.
int DecodeValue(const Bytes& in, std::size_t pos, const StataVariable& v, bool v8, std::string& out) {
  // Empty text means missing; the branches for missing values return without filling it.
  out.clear();
  auto codeText = [&](int code) {
    out = CodePattern(v, code);
    return code;
  };
  double number = 0;
  switch (v.type) {
    case StorageType::String: {
      out = in.text(pos, static_cast<std::size_t>(v.width));
      for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = ' ';  // a line break would split the record
      return 0;
    }
    case StorageType::Byte:
    case StorageType::Int:
    case StorageType::Long: {
      const std::int64_t x = in.s(pos, v.width);
      const std::int64_t missing8 = v.type == StorageType::Byte ? stata::kByteMissing8
                                    : v.type == StorageType::Int ? stata::kIntMissing8
                                                                 : stata::kLongMissing8;
      const std::int64_t missingOld = v.type == StorageType::Byte ? stata::kByteMissingOld
                                      : v.type == StorageType::Int ? stata::kIntMissingOld
                                                                   : stata::kLongMissingOld;
      // For a byte, 101 is ".", 102 to 104 are .a to .c, and anything higher is a further code
      // that becomes plain missing. Date fields get empty text for all of them, as a row of nines
      // is no date.
      if (v8 && x >= missing8) {
        if (x >= missing8 + 1 && x <= missing8 + 3 && v.fieldType != core::ftDateDMY && v.fieldType != core::ftDateMDY)
          return codeText(static_cast<int>(x - missing8));
        return 0;
      }
      if (!v8 && x == missingOld) return 0;
      number = static_cast<double>(x);
      break;
    }
    case StorageType::Float: {
      const auto bits = static_cast<std::uint32_t>(in.u(pos, 4));
      const auto f = static_cast<float>(StoredReal(in, pos, v));
      if (!std::isfinite(f)) return 0;
      // From version 8 on, 2 to the power 127 is "." and its bits are 7F000000; each further code
      // adds 800 hex. 7F000800 shifted right by 11 gives 1, which is .a. The low 11 bits have to
      // be zero, or the value is none of the codes.
      if (f >= 0x1p127f) {
        const std::uint32_t code = (bits - 0x7F000000u) >> 11;
        if (v8 && code >= 1 && code <= 3 && (bits & 0x7FFu) == 0 && v.fieldType == core::ftFloat)
          return codeText(static_cast<int>(code));
        return 0;
      }
      number = f;
      break;
    }
    case StorageType::Double: {
      const std::uint64_t bits = in.u(pos, 8);
      const double x = StoredReal(in, pos, v);
      if (!std::isfinite(x)) return 0;
      // The same scheme as for float, starting at 2 to the power 1023 with steps of 2 to the power
      // 40 in the bits.
      if (x >= 0x1p1023) {
        const std::uint64_t code = (bits - 0x7FE0000000000000ULL) >> 40;
        if (v8 && code >= 1 && code <= 3 && (bits & 0xFFFFFFFFFFULL) == 0 && v.fieldType == core::ftFloat)
          return codeText(static_cast<int>(code));
        return 0;
      }
      number = x;
      break;
    }
  }
  if (v.fieldType == core::ftDateDMY || v.fieldType == core::ftDateMDY) {
    // floor drops a time of day stored as a fraction, also for days before 1960, which are
    // negative. Day 366 becomes 22282, which is 1 January 1961.
    const double day = std::floor(number) + stata::kStataDayZero;
    if (day < core::EncodeDate(1, 1, 1) || day > core::EncodeDate(9999, 12, 31)) {
      // A date field is 10 wide, so 11 characters make the width check in Run stop the import with
      // a message.
      out = std::string(11, '9');  // no such date: reported as too wide
      return 0;
    }
    out = core::DateValueToText(v.fieldType, day);
    return 0;
  }
  // The largest double has 309 digits before the point; with a sign, the point and 4 decimals it
  // still fits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", v.decimals, number);
  out = buf;
  return 0;
}

// Holds references only, so a run must not outlive its arguments; ImportStataFile creates and uses
// it in one expression.
class ImportRun {
 public:
  ImportRun(core::Interaction& ui, const StataImportRequest& request) : ui_(ui), request_(request) {}
  StataImportResult Run();

 private:
  core::Interaction& ui_;
  const StataImportRequest& request_;
};

StataImportResult ImportRun::Run() {
  StataImportResult result;
  std::string bytes;
  {
    std::ifstream file(request_.stataFile, std::ios::binary);
    if (!file) {
      core::ErrorMsg(ui_, core::Format(core::GetText(22126), {request_.stataFile}));
      return result;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    if (file.bad()) {
      core::ErrorMsg(ui_, kReadError);
      return result;
    }
  }
  const StataFile st = ParseStataFile(bytes, request_.nameCase);
  // Refers to the characters of bytes, which must not be changed or freed before the last record
  // is decoded.
  const Bytes in(bytes, st.bigEndian);
  const bool v8 = st.dialect->version >= 8;

  auto df = core::NewDataFileInfo();
  if (!df) Fail(core::TooManyDataFilesMessage());
  OutputFile out(request_.dataFile);
  // Creating and filling the data file happens under the temporary name; the real name is put back
  // after the commit.
  df->RecFileName = out.tempPath();
  df->FileLabel = st.dataLabel;
  df->AutoFieldNames = false;
  std::size_t longest = 0;
  for (const StataVariable& v : st.variables) longest = std::max(longest, v.label.size());
  int line = 1;
  for (const StataVariable& v : st.variables) {
    // FieldList gets one entry per variable in the same order, and the loops below use one index
    // for both.
    df->FieldList.push_back(LabelledImportField(v.name, v.fieldType, v.length, v.decimals, v.label, longest, line++));
  }
  // Label sets the fields name, with .a-.c sized like the first field using them.
  for (std::size_t i = 0; i < st.variables.size(); ++i) {
    const StataVariable& v = st.variables[i];
    core::TeField& f = *df->FieldList[i];
    if (v.labelName.empty()) continue;
    // Labels belong to codes: a date field's check file cannot hold them.
    if (v.fieldType != core::ftInteger && v.fieldType != core::ftFloat) {
      core::ShowMessageDlg(ui_,
                           core::Format("The field %s is a date; its value label '%s' is not imported.",
                                        {v.name, v.labelName}),
                           core::MsgKind::Warning, core::mbOK);
      continue;
    }
    const StataValueLabels* source = nullptr;
    for (const StataValueLabels& s : st.labelSets)
      if (s.name == v.labelName) source = &s;
    if (!source) {
      core::ShowMessageDlg(ui_,
                           core::Format("The field %s uses value label '%s' which is undefined.", {v.name, v.labelName}),
                           core::MsgKind::Warning, core::mbOK);
      continue;
    }
    // Sets are kept in the data file under lower-case names, and fields that name the same set
    // share one object.
    std::string lower = v.labelName;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    std::shared_ptr<core::ValueLabelSet> set;
    for (const auto& s : df->ValueLabels)
      if (s->name == lower) set = s;
    if (!set) {
      set = std::make_shared<core::ValueLabelSet>();
      set->name = lower;
      for (const auto& [value, label] : source->entries) {
        std::string text;
        // From version 6 on, label codes have 4 bytes and can stand for .a to .c. CodePattern
        // gives the same text that DecodeValue puts in the records, so 2147483622 labels 9999 in a
        // field of length 4. The code for "." and those beyond .c are left out.
        if (st.dialect->version >= 6 && value >= stata::kLongMissing8) {
          if (value > stata::kLongMissing8 + 3 || value == stata::kLongMissing8) continue;
          text = CodePattern(v, value - stata::kLongMissing8);
        } else {
          text = std::to_string(value);
        }
        // A check file line holds no control characters, and a label without
        // text labels nothing: such an entry would not read back.
        std::string shown = label;
        for (char& c : shown)
          if (static_cast<unsigned char>(c) < 32) c = ' ';
        shown = core::Trim(shown).substr(0, 80);
        if (shown.empty()) continue;
        // No value of the field can be that wide, and the check file refuses it.
        if (text.size() > static_cast<std::size_t>(v.length)) continue;
        set->items.push_back({text.substr(0, 30), shown});
      }
      if (set->items.empty()) continue;  // nothing left to label with
      df->ValueLabels.push_back(set);
    } else {
      // A set built for a wider field may hold values this one cannot.
      bool fits = true;
      for (const core::ValueLabelItem& item : set->items) fits = fits && item.value.size() <= static_cast<std::size_t>(v.length);
      if (!fits) {
        core::ShowMessageDlg(ui_,
                             core::Format("The value label '%s' holds values wider than the field %s, which is "
                                          "imported without it.",
                                          {v.labelName, v.name}),
                             core::MsgKind::Warning, core::mbOK);
        continue;
      }
    }
    f.FValueLabel = lower;
    f.FValueLabelRec = set;
  }

  switch (core::CreateDataFile(ui_, *df)) {
    case core::CreateResult::Created: break;
    case core::CreateResult::Cancelled: result.status = StataImportStatus::Cancelled; return result;
    case core::CreateResult::Failed: return result;  // CreateDataFile showed why
  }
  auto writer = core::RecWriter::Append(*df);
  if (!writer)
    Fail(core::Format(core::GetText(20416), {request_.dataFile}) + "~Import terminates");

  const std::int64_t total = st.nobs;
  ui_.progressBegin("Import from Stata", total < 3 ? 2 : total - 2);
  // Ends the progress window on every way out of Run, be it the normal end, a cancel or an
  // exception.
  struct ProgressEnd {
    core::Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui_};
  // One question per variable is enough; a yes holds for the rest of its records.
  std::vector<bool> askedRounding(st.variables.size(), false);
  // After a "No" the request may still be set at the next record. The question is asked again only
  // once the request has been seen cleared.
  bool cancelArmed = true;
  std::size_t pos = st.dataOffset;
  for (std::int32_t r = 1; r <= st.nobs; ++r) {
    if (core::IsProgressStep(total, r))
      ui_.progressStep(r, core::Format(" Importing record no. %d of %d", {std::to_string(r), std::to_string(total)}));
    for (std::size_t i = 0; i < st.variables.size(); ++i) {
      const StataVariable& v = st.variables[i];
      core::TeField& f = *df->FieldList[i];
      const int code = DecodeValue(in, pos, v, v8, f.FFieldText);
      // Moves on for missing values too, since they take up their full width in the file.
      pos += static_cast<std::size_t>(v.width);
      // The first code met in a field sets all three patterns, for length 4 these are 9999, 8888
      // and 7777. Doing it here means that fields without such codes get no missing values.
      if (code > 0 && v.type != StorageType::Long && f.FMissingValues[0].empty()) {
        for (int k = 0; k < 3; ++k) f.FMissingValues[static_cast<std::size_t>(k)] = CodePattern(v, k + 1);
      }
      // Stopping is deliberate: cutting the text would store a different number.
      if (f.FFieldText.size() > static_cast<std::size_t>(v.length)) {
        std::string message = core::Format("Error in record %d, field %s: data is too wide to fit Quendra field",
                                           {std::to_string(r), v.name});
        if (v.type == StorageType::Float || v.type == StorageType::Double)
          message += "~~Use fixed format (e.g. %9.2f) in Stata to optimise the field size";
        Fail(message);
      }
      // Patterns for .a to .c and empty values are not rounded numbers, so they raise no question.
      if (v.roundTo4 && !askedRounding[i] && code == 0 && !f.FFieldText.empty()) {
        // pos already points behind this value, so its width is taken off again.
        const double x = StoredReal(in, pos - static_cast<std::size_t>(v.width), v);
        // The tolerance grows with the value, because binary fractions are seldom exact: 0.12346
        // is 0.00004 away from 0.1235 and asks, 0.1234 does not.
        if (std::fabs(x - std::round(x * 10000) / 10000) > 1e-12 * std::max(1.0, std::fabs(x))) {
          askedRounding[i] = true;
          if (core::ShowMessageDlg(ui_,
                                   core::WithLineBreaks(core::Format("Data in record %d, field %s will be rounded to 4 decimals",
                                                       {std::to_string(r), v.name}) +
                                          "~~Continue import?"),
                                   core::MsgKind::Confirmation, core::mbYes | core::mbNo) != core::mbYes) {
            result.status = StataImportStatus::Cancelled;
            return result;
          }
        }
      }
    }
    df->CurRecDeleted = false;
    core::WriteNextRecord(*df, *writer);
    ++result.records;
    if (!ui_.cancelRequested()) {
      cancelArmed = true;
    } else if (cancelArmed) {
      cancelArmed = false;
      if (core::WarningYesNo(ui_, "Abort import?") == core::mbYes) {
        result.status = StataImportStatus::Cancelled;
        return result;
      }
    }
  }
  // The writer has to be finished with the temporary file before the commit puts it in place.
  writer->Close();
  writer.reset();

  // The check file: labels and the missing values the codes set.
  bool anyChecks = false;
  // Missing values are filled during the record loop, so this test cannot be made any earlier.
  for (const auto& f : df->FieldList) anyChecks = anyChecks || f->FValueLabelRec || !f->FMissingValues[0].empty();
  const std::string checkName = StataCheckFileName(request_.dataFile);
  std::unique_ptr<OutputFile> check;
  bool cancelAfterData = false;
  if (anyChecks) {
    unsigned answer = core::mbYes;
    if (std::ifstream(checkName).good()) {
      // An answer given with the request saves the question; 0 means that the user is asked.
      answer = request_.checkFileAnswer;
      if (answer == 0)
        answer = core::ConfirmDlg(ui_,
                                  "Value labels in the Stata file will be imported to a check file\r" +
                                      core::Format("Overwrite existing check file %s?", {checkName}),
                                  core::mbYes | core::mbNo | core::mbCancel);
    }
    if (answer == core::mbYes) {
      check = std::make_unique<OutputFile>(checkName);
      const std::string text =
          "* " + core::Format("Check file created from import of the Stata file %s", {request_.stataFile}) + "\r\n" +
          checks::CheckFileText(*df);
      // Windows-1252 labels that happen to form valid UTF-8 would be read back
      // as UTF-8: such a file is written as UTF-8 with a byte-order mark.
      check->Write(checks::EncodeCheckText(text, checks::CheckFileEncoding::Cp1252));
    } else if (answer == core::mbCancel) {
      // At this point Cancel no longer undoes the import: the data file is still committed and the
      // status is Imported, but the note and the closing message are left out. "No" leaves out
      // only the check file.
      cancelAfterData = true;
    }
  }
  // Both files are complete by now. The data file goes first, so a check file does not replace an
  // old one before its data is in place.
  out.Commit();
  if (check) {
    check->Commit();
    result.checkFile = checkName;
  }
  df->RecFileName = request_.dataFile;
  result.status = StataImportStatus::Imported;
  if (cancelAfterData) return result;
  core::AddToNotes(ui_, *df, core::Format("Data file created by importing Stata file %s", {request_.stataFile}));
  if (check)
    core::InfoMsg(ui_, core::WithLineBreaks(core::Format("Stata file %s imported~to %s~~Value labels imported to check file "
                                           "%s~~%d records imported",
                                           {request_.stataFile, request_.dataFile, checkName,
                                            std::to_string(result.records)})));
  else
    core::InfoMsg(ui_, core::WithLineBreaks(core::Format("Stata file %s imported~to %s~~%d records were imported",
                                           {request_.stataFile, request_.dataFile, std::to_string(result.records)})));
  return result;
}

}  // namespace

StataImportResult ImportStataFile(core::Interaction& ui, const StataImportRequest& request) {
  // Run has been unwound by the time a handler shows its message, so the progress window is closed
  // by then.
  try {
    return ImportRun(ui, request).Run();
  } catch (const ExportError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const std::bad_alloc&) {
    core::ErrorMsg(ui, core::Format(core::GetText(20204), {"831"}));
  }
  return {};
}

}  // namespace quendra::exchange
