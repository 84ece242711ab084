// Feeds arbitrary bytes to the encrypted archive reader as a ".key" file,
// decrypted with a fixed password. With bit 0 of the first byte set, the rest
// is taken as cipher text and the password's check block is put before it, so
// the fuzzer reaches the decryption itself and not only the password check.
// No input may crash, hang or leak; besides:
// - decryption succeeds exactly when the password check says the file fits;
// - a refused or failed file leaves nothing under the output name, nor a
//   temporary file beside it;
// - a decrypted archive is 32 bytes shorter than the file, and encrypting it
//   again gives the file's bytes back.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/archive_cipher.h"
#include "archive/key_file.h"
#include "core/crypto/secret.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "fuzz-Password-7";

[[noreturn]] void Failed(const std::string& what) {
  std::fprintf(stderr, "key file: %s\n", what.c_str());
  std::abort();
}

const fs::path& Root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "quendra-key-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return root;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int KeyFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool withCheckBlock = (data[0] & 1) != 0;
  std::string bytes;
  if (withCheckBlock) {
    const quendra::archive::ChainedCipher cipher(kPassword, quendra::archive::ChainedCipher::Direction::Encrypt);
    const quendra::archive::CheckBlock check = cipher.checkBlock();
    bytes.assign(reinterpret_cast<const char*>(check.data()), check.size());
  }
  bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);

  const fs::path& root = Root();
  const fs::path keyPath = root / "input.key";
  const fs::path outPath = root / "output.zip";
  const fs::path againPath = root / "again.key";
  {
    std::ofstream out(keyPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const quendra::core::SecretString password{std::string(kPassword)};
  const bool fits = quendra::archive::ArchivePasswordFits(keyPath.string(), password);
  if (withCheckBlock && !fits) Failed("the password's own check block does not fit");
  const quendra::archive::KeyFileResult r =
      quendra::archive::DecryptArchiveFile(keyPath.string(), outPath.string(), password);
  const bool done = r.status == quendra::archive::KeyFileStatus::Done;
  if (done != fits) Failed("decryption and the password check disagree");

  if (done) {
    const std::string plain = ReadAll(outPath);
    if (plain.size() + quendra::archive::kCheckBlockSize != bytes.size()) Failed("the archive has the wrong length");
    const quendra::archive::KeyFileResult e =
        quendra::archive::EncryptArchiveFile(outPath.string(), againPath.string(), password);
    if (e.status != quendra::archive::KeyFileStatus::Done) Failed("encrypting again failed: " + e.detail);
    if (ReadAll(againPath) != bytes) Failed("encrypted again, the bytes differ");
  } else if (fs::exists(outPath)) {
    Failed("a refused file left an output");
  }

  std::error_code ec;
  fs::remove(outPath, ec);
  fs::remove(againPath, ec);
  for (const auto& entry : fs::directory_iterator(root, ec))
    if (entry.path() != keyPath) Failed("left behind: " + entry.path().string());
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return KeyFuzzOneInput(data, size);
}
#endif
