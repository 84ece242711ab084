#include "checks/labels_from_datafile.h"

#include <filesystem>

#include "core/texts.h"

namespace quendra::checks {

std::shared_ptr<core::ValueLabelSet> ReadLabelsFromDataFile(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = core::Format(core::GetText(20110), {path});
    return nullptr;
  }
  error = core::Format(core::GetText(22836), {path});
  return nullptr;
}

}  // namespace quendra::checks
