#pragma once
// Encrypted archive files (".key"): 32 check bytes made from the password,
// then the ZIP archive encrypted in the chained mode (archive_cipher.h). No
// header, no padding: the file is always 32 bytes longer than the archive.

#include <string>

#include "core/crypto/secret.h"

namespace quendra::archive {

enum class KeyFileStatus {
  Done,
  CannotOpenInput,     // the input file cannot be opened
  CannotCreateOutput,  // the output cannot be created beside its final name
  WrongPassword,       // the check block does not fit the password (nothing written)
  Failed,              // reading or writing failed part-way (nothing left under the final name)
};

struct KeyFileResult {
  KeyFileStatus status = KeyFileStatus::Failed;
  std::string detail;  // the platform's message of a failure
};

// Encrypts the archive plainPath into keyPath. The output is written whole
// under a temporary name and renamed over keyPath only when complete.
KeyFileResult EncryptArchiveFile(const std::string& plainPath, const std::string& keyPath,
                                 const core::SecretString& password);

// Decrypts keyPath into outPath (written whole, then renamed; an existing
// outPath is replaced only on success). The password is checked against the
// first 32 bytes before anything is created.
KeyFileResult DecryptArchiveFile(const std::string& keyPath, const std::string& outPath,
                                 const core::SecretString& password);

// True when the first 32 bytes of keyPath fit the password (false too when the
// file cannot be read or is shorter than 32 bytes).
bool ArchivePasswordFits(const std::string& keyPath, const core::SecretString& password);

}  // namespace quendra::archive
