#pragma once
// The cipher of encrypted archive files (".key"). Fixed by the archives
// already written: the key is the SHA-1 digest of the password followed by 12
// fill bytes (AES-256); the vector is the encryption of an all-zero block, as
// for encrypted data file fields; whole blocks are chained as in CBC and a
// final partial block is XORed with the encryption of the chaining value, so
// the cipher text is exactly as long as the plain text.

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace quendra::archive {

constexpr std::size_t kCheckBlockSize = 32;
// The last 12 bytes of the archive key. Creating and restoring use this one value.
constexpr unsigned char kArchiveKeyFill = 0x00;

using CheckBlock = std::array<unsigned char, kCheckBlockSize>;

// One pass of the chained mode over a stream. Feed the bytes with process():
// every call but the last must hold whole 16-byte blocks; the last may end in
// a partial block, after which the stream is finished. Key material is wiped
// when the object goes away. Throws ArchiveError when the crypto library fails.
class ChainedCipher {
 public:
  enum class Direction { Encrypt, Decrypt };
  ChainedCipher(const std::string& password, Direction direction);
  ~ChainedCipher();
  ChainedCipher(const ChainedCipher&) = delete;
  ChainedCipher& operator=(const ChainedCipher&) = delete;

  // Processes n bytes from in to out (they may be the same buffer).
  void process(const unsigned char* in, unsigned char* out, std::size_t n);
  // The 32 bytes that open a ".key" file for this password: the archive key
  // encrypted in the chained mode from the vector.
  CheckBlock checkBlock() const;

 private:
  struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
  };
  using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;
  using Block = std::array<unsigned char, 16>;

  void encryptBlock(const Block& in, Block& out) const;

  Direction direction_;
  std::array<unsigned char, 32> key_{};
  Block iv_{};
  Block chain_{};  // the last cipher block (or the vector)
  bool finished_ = false;
  Ctx ecb_;  // single blocks: the vector and partial blocks
  Ctx cbc_;  // the whole blocks, chained
};

}  // namespace quendra::archive
