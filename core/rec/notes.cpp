/*
 * Finds the notes file that belongs to a data file and appends dated entries to it. AddToNotes
 * builds the whole entry in memory, heading included for a new file, and writes it in one go, so
 * that a failure can be undone by removing the new file or cutting an old one back to its former
 * length.
 */
#include "core/rec/notes.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/clock.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string DateTimeStamp() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  DateTime now = Now();
  // A month outside 1 to 12 would index past kMonths, so it is shown as Jan.
  int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
  return TwoDigits(now.day) + " " + kMonths[month - 1] + " " + std::to_string(now.year) + " " +
         TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
}

bool WriteAll(std::FILE* f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

}  // namespace

std::string NotesFileName(const TDatafileInfo& df) {
  std::filesystem::path path(df.RecFileName);
  path.replace_extension(".not");
  std::error_code ec;
  // The exact name goes first; the search in any letter case runs when that name is not found.
  if (!std::filesystem::exists(path, ec)) {
    std::string found = FindFileIgnoringCase(path.parent_path().string(), path.filename().string());
    if (!found.empty()) return found;
  }
  return path.string();
}

bool AddToNotes(Interaction& ui, const TDatafileInfo& df, const std::string& text) {
  std::string fileName = NotesFileName(df);
  std::error_code ec;
  // Asked before fopen, because append mode creates a missing file and the heading would then be
  // left out.
  bool exists = std::filesystem::exists(fileName, ec);

  std::string out;
  if (!exists)
    out = Format(GetText(22000), {df.RecFileName}) + "\r\n" + std::string(80, '-') + "\r\n\r\n";
  out += "\r\n" + DateTimeStamp() + "\r\n" + text + "\r\n";

  std::uintmax_t oldSize = exists ? std::filesystem::file_size(fileName, ec) : 0;
  if (ec) oldSize = 0;
  FilePtr file(std::fopen(fileName.c_str(), "ab"));
  bool opened = file != nullptr;
  bool ok = opened && WriteAll(file.get(), out);
  // Buffered bytes may reach the disk as late as fclose, so its result counts too. It stands
  // before `&& ok` so that the file is closed even after a failed write, and release() keeps
  // FileCloser from closing it again.
  if (file) ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) {
    // A half-written entry (disk full) is taken back so the file stays as it was.
    if (opened && !exists)
      std::filesystem::remove(fileName, ec);
    else if (opened)
      std::filesystem::resize_file(fileName, oldSize, ec);
    ErrorMsg(ui, Format(GetText(22002), {fileName}) + "\r\r" + GetText(20206));
    return false;
  }
  return true;
}

}  // namespace quendra::core
