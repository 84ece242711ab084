/*
 * Gives a test a folder of its own, emptied on entry and deleted on exit, and moves whole files in
 * binary mode so that CR LF pairs and zero bytes arrive unchanged. Field descriptions are built in
 * memory and handed over to the caller, who usually pushes them into a data file's field list.
 */
#pragma once
// Helpers for the data file tests: a scratch folder, whole-file bytes and
// data file records built field by field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/rec/datafile.h"
#include "core/rec/field.h"

namespace quendra::testing {

class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "rec";
    // Parameterized tests carry slashes in their names, which would turn one folder name into
    // nested ones.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("quendra-rec-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::unique_ptr<core::TeField> MakeField(const std::string& name, int type, int length,
                                                const std::string& question = "", int decimals = 0) {
  auto f = std::make_unique<core::TeField>();
  f->FName = name;
  f->Felttype = static_cast<std::uint8_t>(type);
  f->FLength = static_cast<std::uint8_t>(length);
  f->FNumDecimals = static_cast<std::uint8_t>(decimals);
  f->FQuestion = f->FOriginalQuest = question;
  f->FVariableLabel = question;
  // Four stored characters carry three typed ones, so a length of 8 admits 6. The division comes
  // first, so a length of 10 also gives 6.
  if (type == core::ftCrypt) f->FCryptEntryLength = static_cast<std::uint8_t>(length / 4 * 3);
  return f;
}

}  // namespace quendra::testing
