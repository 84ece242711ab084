#pragma once
// Opening a data file for a quendra-cli command: the open-files limit, the
// password only through --password-stdin, and every failure on stderr.

#include <memory>
#include <string>

#include "cli/terminal_interaction.h"
#include "core/rec/datafile.h"

namespace quendra::cli {

struct OpenOptions {
  bool readOnly = true;
  // Ask for the password of encrypted fields (with --password-stdin); when
  // false, or when no password can be given, encrypted values stay as stored.
  bool wantPassword = false;
};

// The opened data file, or null after the reason was shown.
std::unique_ptr<core::TDatafileInfo> OpenDataFileForCli(TerminalInteraction& ui, const std::string& path,
                                                        const OpenOptions& options);

}  // namespace quendra::cli
