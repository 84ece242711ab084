/*
 * Keeps count of the data file records alive and finds fields by name. NewDataFileInfo raises the
 * count after construction and the destructor lowers it; the private constructor leaves it alone,
 * so the two stay in balance.
 */
#include "core/rec/datafile.h"

#include <algorithm>
#include <cctype>

namespace quendra::core {

namespace {

int& OpenCount() {
  static int count = 0;
  return count;
}

std::string TrimUpper(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  std::string out = s.substr(b, e - b + 1);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TDatafileInfo::TDatafileInfo() { IndexFields.fill(-1); }

TDatafileInfo::~TDatafileInfo() { --OpenCount(); }

std::unique_ptr<TDatafileInfo> NewDataFileInfo() {
  if (OpenCount() >= kMaxOpenDataFiles) return nullptr;
  // std::make_unique could not reach the private constructor.
  std::unique_ptr<TDatafileInfo> df(new TDatafileInfo());
  ++OpenCount();
  return df;
}

int OpenDataFileCount() { return OpenCount(); }

// Among duplicate names the first in the list wins, and a blank name matches a field whose own
// name is blank.
int TDatafileInfo::GetFieldNumber(const std::string& name) const {
  std::string wanted = TrimUpper(name);
  for (std::size_t i = 0; i < FieldList.size(); ++i)
    if (TrimUpper(FieldList[i]->FName) == wanted) return static_cast<int>(i);
  return -1;
}

TeField* TDatafileInfo::GetField(const std::string& name) const {
  int n = GetFieldNumber(name);
  return n < 0 ? nullptr : FieldList[static_cast<std::size_t>(n)].get();
}

}  // namespace quendra::core
