/*
 * Turns an archive into an encrypted file and back, and tests whether a password fits such a file.
 * The check block from the cipher comes first in the file, followed by the data that Stream pumps
 * through the same cipher in pieces. Encrypting writes that block before streaming; decrypting
 * reads and compares it first, which also moves the input to the first encrypted byte. Output goes
 * through a TempFile, so a run that stops early leaves nothing under the final name.
 */
#include "archive/key_file.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "archive/archive_cipher.h"
#include "archive/archive_error.h"
#include "archive/temp_file.h"

namespace quendra::archive {

namespace {

// Pieces stay whole multiples of the block, so only the last one can end in a
// partial block, and the chain runs on from piece to piece.
constexpr std::size_t kPiece = 64 * 1024;

class InputFile {
 public:
  explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  bool ok() const { return fd_ >= 0; }

  // Fills `size` bytes unless the file ends first; -1 on a read error.
  long long fill(unsigned char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd_, buffer + got, size - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Bytes gathered before the error are not reported; the caller sees only the failure.
        return -1;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
  }

 private:
  int fd_;
};

KeyFileResult Fail(KeyFileStatus status, std::string detail = {}) {
  return KeyFileResult{status, std::move(detail)};
}

// Streams the rest of `in` through the cipher into `out`.
KeyFileResult Stream(InputFile& in, ChainedCipher& cipher, TempFile& out) {
  std::vector<unsigned char> buffer(kPiece);
  for (;;) {
    const long long n = in.fill(buffer.data(), buffer.size());
    if (n < 0) return Fail(KeyFileStatus::Failed, std::strerror(errno));
    if (n == 0) break;
    // Input and output are the same buffer, and n bytes go out for n bytes in, so the data keeps
    // its length.
    cipher.process(buffer.data(), buffer.data(), static_cast<std::size_t>(n));
    if (!out.write(buffer.data(), static_cast<std::size_t>(n)))
      return Fail(KeyFileStatus::Failed, out.error());
    // A short piece means the input has ended. An input of exactly 131072 bytes gives two full
    // pieces, and the next read of 0 ends the loop instead.
    if (static_cast<std::size_t>(n) < buffer.size()) break;
  }
  OPENSSL_cleanse(buffer.data(), buffer.size());
  if (!out.commit()) return Fail(KeyFileStatus::Failed, out.error());
  return KeyFileResult{KeyFileStatus::Done, {}};
}

}  // namespace

KeyFileResult EncryptArchiveFile(const std::string& plainPath, const std::string& keyPath,
                                 const core::SecretString& password) {
  InputFile in(plainPath);
  if (!in.ok()) return Fail(KeyFileStatus::CannotOpenInput, std::strerror(errno));
  // Lives until the function returns, so a failed write or an ArchiveError from the cipher still
  // has the temporary file removed.
  TempFile out(AT_FDCWD, keyPath);
  if (!out.ok()) return Fail(KeyFileStatus::CannotCreateOutput, out.error());
  try {
    ChainedCipher cipher(password.str(), ChainedCipher::Direction::Encrypt);
    const CheckBlock check = cipher.checkBlock();
    if (!out.write(check.data(), check.size())) return Fail(KeyFileStatus::Failed, out.error());
    return Stream(in, cipher, out);
  } catch (const ArchiveError& e) {
    return Fail(KeyFileStatus::Failed, e.what());
  }
}

bool ArchivePasswordFits(const std::string& keyPath, const core::SecretString& password) {
  InputFile in(keyPath);
  if (!in.ok()) return false;
  CheckBlock stored{};
  // A file too short to hold the check block fits no password.
  if (in.fill(stored.data(), stored.size()) != static_cast<long long>(stored.size())) return false;
  const ChainedCipher cipher(password.str(), ChainedCipher::Direction::Decrypt);
  const CheckBlock expected = cipher.checkBlock();
  // Takes the same time wherever the first difference lies, which memcmp does not promise.
  return CRYPTO_memcmp(stored.data(), expected.data(), stored.size()) == 0;
}

KeyFileResult DecryptArchiveFile(const std::string& keyPath, const std::string& outPath,
                                 const core::SecretString& password) {
  InputFile in(keyPath);
  if (!in.ok()) return Fail(KeyFileStatus::CannotOpenInput, std::strerror(errno));
  try {
    ChainedCipher cipher(password.str(), ChainedCipher::Direction::Decrypt);
    CheckBlock stored{};
    const long long n = in.fill(stored.data(), stored.size());
    if (n < 0) return Fail(KeyFileStatus::Failed, std::strerror(errno));
    const CheckBlock expected = cipher.checkBlock();
    // The length is tested first, so a truncated block is never compared. Such a file is reported
    // as a wrong password as well.
    if (n != static_cast<long long>(stored.size()) ||
        CRYPTO_memcmp(stored.data(), expected.data(), stored.size()) != 0)
      return Fail(KeyFileStatus::WrongPassword);
    // Created only after the password has been accepted, so a wrong one never touches the output
    // folder. An input with nothing after the check block produces an empty file.
    TempFile out(AT_FDCWD, outPath);
    if (!out.ok()) return Fail(KeyFileStatus::CannotCreateOutput, out.error());
    return Stream(in, cipher, out);
  } catch (const ArchiveError& e) {
    return Fail(KeyFileStatus::Failed, e.what());
  }
}

}  // namespace quendra::archive
