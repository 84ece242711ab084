/*
 * Finds the .dta dialect for a version or a format byte in one constant table, and gives the
 * storage type codes of a dialect.
 */
#include "exchange/stata/stata_format.h"

namespace quendra::exchange::stata {
namespace {

// Order matters: version 7 stands here twice, and the search by version takes the first, format
// 110.
constexpr Dialect kDialects[] = {
    {4, 105, 31, 9, 60, 2, false, true, 10},
    {6, 108, 80, 9, 109, 2, false, false, 9},
    {7, 110, 80, 33, 109, 4, false, false, 33},
    {8, 113, 80, 33, 109, 4, true, false, 33},
    {7, 111, 80, 33, 109, 4, true, false, 33},  // read only
};

}  // namespace

const Dialect* DialectOfVersion(int version) {
  for (const Dialect& d : kDialects)
    if (d.version == version) return &d;
  return nullptr;
}

const Dialect* DialectOfFormatByte(int formatByte) {
  for (const Dialect& d : kDialects)
    if (d.formatByte == formatByte) return &d;
  return nullptr;
}

int TypeCode(const Dialect& d, StorageType type, int stringLength) {
  const bool modern = d.newTypeCodes;
  switch (type) {
    case StorageType::Byte: return modern ? 251 : 'b';
    case StorageType::Int: return modern ? 252 : 'i';
    case StorageType::Long: return modern ? 253 : 'l';
    case StorageType::Float: return modern ? 254 : 'f';
    case StorageType::Double: return modern ? 255 : 'd';
    // A string of 10 characters has code 10 in the new scheme and 137 in the old.
    case StorageType::String: return modern ? stringLength : 127 + stringLength;
  }
  return 0;
}

}  // namespace quendra::exchange::stata
