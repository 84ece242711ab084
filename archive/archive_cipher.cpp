// The chained mode of encrypted archive files on top of OpenSSL's AES-256.

#include "archive/archive_cipher.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "archive/archive_error.h"

namespace quendra::archive {

namespace {

[[noreturn]] void CryptoFailed() {
  throw ArchiveError(0, "The encryption library failed");
}

}  // namespace

ChainedCipher::ChainedCipher(const std::string& password, Direction direction)
    : direction_(direction), ecb_(EVP_CIPHER_CTX_new()), cbc_(EVP_CIPHER_CTX_new()) {
  // The fill goes in first because the digest then overwrites just the first 20 of the 32 key
  // bytes, so bytes 20 to 31 keep the fill.
  key_.fill(kArchiveKeyFill);
  unsigned int digestLength = 0;
  // The chain stops at the first failure, so a context that could not be allocated is never handed
  // to OpenSSL.
  const bool ok =
      ecb_ && cbc_ &&
      EVP_Digest(password.data(), password.size(), key_.data(), &digestLength, EVP_sha1(),
                 nullptr) == 1 &&
      digestLength == 20 &&
      EVP_EncryptInit_ex(ecb_.get(), EVP_aes_256_ecb(), nullptr, key_.data(), nullptr) == 1 &&
      EVP_CIPHER_CTX_set_padding(ecb_.get(), 0) == 1;
  if (!ok) CryptoFailed();
  // The vector is made with the ECB context, so that must be keyed by now; the CBC context below
  // needs the vector in turn.
  encryptBlock(Block{}, iv_);
  chain_ = iv_;
  const int init =
      direction == Direction::Encrypt
          ? EVP_EncryptInit_ex(cbc_.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data())
          : EVP_DecryptInit_ex(cbc_.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data());
  // With padding on, OpenSSL would hold back the last block when decrypting, and the length check
  // in process() would fail.
  if (init != 1 || EVP_CIPHER_CTX_set_padding(cbc_.get(), 0) != 1) CryptoFailed();
}

ChainedCipher::~ChainedCipher() {
  OPENSSL_cleanse(key_.data(), key_.size());
  OPENSSL_cleanse(iv_.data(), iv_.size());
  OPENSSL_cleanse(chain_.data(), chain_.size());
}

// ECB carries nothing from one block to the next, so calls from process() and checkBlock() cannot
// disturb each other.
void ChainedCipher::encryptBlock(const Block& in, Block& out) const {
  int length = 0;
  if (EVP_EncryptUpdate(ecb_.get(), out.data(), &length, in.data(), 16) != 1 || length != 16)
    CryptoFailed();
}

void ChainedCipher::process(const unsigned char* in, unsigned char* out, std::size_t n) {
  if (n == 0) return;
  if (finished_) throw ArchiveError(0, "Encrypted stream continued after its last block");
  // For n = 40, whole is 32 and goes through CBC, and the remaining 8 bytes are XORed below.
  const std::size_t whole = n - n % 16;
  std::size_t done = 0;
  // OpenSSL takes int lengths; large inputs go through in slices.
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  while (done < whole) {
    // Both operands are multiples of 16, so each slice is too, and the output length must equal
    // it.
    const std::size_t slice = std::min(kSlice, whole - done);
    Block lastCipher;
    // The chaining value is the last cipher block: the input when decrypting
    // (read it before an in-place call overwrites it), the output when encrypting.
    if (direction_ == Direction::Decrypt)
      std::copy(in + done + slice - 16, in + done + slice, lastCipher.begin());
    int length = 0;
    const int rc =
        direction_ == Direction::Encrypt
            ? EVP_EncryptUpdate(cbc_.get(), out + done, &length, in + done, static_cast<int>(slice))
            : EVP_DecryptUpdate(cbc_.get(), out + done, &length, in + done,
                                static_cast<int>(slice));
    if (rc != 1 || static_cast<std::size_t>(length) != slice) CryptoFailed();
    if (direction_ == Direction::Encrypt)
      std::copy(out + done + slice - 16, out + done + slice, lastCipher.begin());
    // Keeps a copy of the chaining value held inside cbc_, since the partial block needs it.
    chain_ = lastCipher;
    OPENSSL_cleanse(lastCipher.data(), lastCipher.size());
    done += slice;
  }
  const std::size_t rest = n - whole;
  if (rest > 0) {
    Block pad;
    // Both directions encrypt here: the same pad XORed twice gives the plain bytes back. If the
    // stream is shorter than 16 bytes, chain_ is still the vector.
    encryptBlock(chain_, pad);
    for (std::size_t i = 0; i < rest; ++i)
      out[whole + i] = static_cast<unsigned char>(in[whole + i] ^ pad[i]);
    OPENSSL_cleanse(pad.data(), pad.size());
    finished_ = true;
  }
}

CheckBlock ChainedCipher::checkBlock() const {
  // Two whole blocks chained from the vector: CBC by hand, so the stream's own
  // chain is left untouched.
  CheckBlock result{};
  // encryptBlock() writes into previous, which chains the second half (key bytes 16 to 31) to the
  // first cipher block.
  Block block, previous = iv_;
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < 16; ++i)
      block[i] = static_cast<unsigned char>(key_[half * 16 + i] ^ previous[i]);
    encryptBlock(block, previous);
    std::copy(previous.begin(), previous.end(), result.begin() + half * 16);
  }
  OPENSSL_cleanse(block.data(), block.size());
  return result;
}

}  // namespace quendra::archive
