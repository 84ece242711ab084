#pragma once
// The four .dta dialects this program reads and writes: format bytes, widths
// and the missing-value codes shared by the writer and the reader.

#include <cstdint>
#include <string>

namespace quendra::exchange::stata {

// The widths of one dialect, by the version the user picks (4, 6, 7, 8).
struct Dialect {
  int version;        // 4 (also read by Stata 5), 6, 7, 8
  int formatByte;     // 105, 108, 110, 113
  int labelLength;    // L: data label and variable labels hold L characters (+1 zero)
  int nameWidth;      // W: bytes of a variable or label set name (zero included)
  int headerSize;     // 60 or 109
  int expansionLen;   // bytes of the length in an expansion field: 2 or 4
  bool newTypeCodes;  // 251-255 for the numbers, the length for a string
  // Value label tables: format 105 has the short layout (2-byte count, the
  // name, 2-byte codes, 8-byte labels); later ones a 4-byte length, the name
  // and 3 bytes of padding, then counts, offsets, 4-byte codes and texts.
  bool shortLabelTables;
  int labelTableNameWidth;  // 10 (9 and a padding byte) for 105, else W
};

// The dialect of a version (4, 6, 7, 8) or of a format byte (105, 108, 110,
// 111, 113); null for anything else. Version 7 is written as format 110, as
// Stata 7 wrote it; format 111 (Stata 7 SE, written by earlier releases of
// this program) is still read.
const Dialect* DialectOfVersion(int version);
const Dialect* DialectOfFormatByte(int formatByte);

// Storage type codes: 251-255 and the string length from format 111 on,
// letters and 127 + length before.
enum class StorageType { Byte, Int, Long, Float, Double, String };
int TypeCode(const Dialect& d, StorageType type, int stringLength = 0);

// Missing-value codes of the integer types: "." for versions before 8, and
// "." (then .a, .b, .c) from version 8 on.
constexpr std::int32_t kByteMissingOld = 127, kIntMissingOld = 32767, kLongMissingOld = 2147483647;
constexpr std::int32_t kByteMissing8 = 101, kIntMissing8 = 32741, kLongMissing8 = 2147483621;

// Stata's day 0 (1 January 1960) as a day number counted from 30 December 1899.
constexpr int kStataDayZero = 21916;

}  // namespace quendra::exchange::stata
