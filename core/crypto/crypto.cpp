// Field encryption (SHA-1 key, AES-192, CFB-8, Base64), the password check
// value, the password questions and the short-lived password memory.

#include "core/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "core/clock.h"
#include "core/error.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

using Block = std::array<unsigned char, 16>;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// AES-192 with the key made from the password, one block at a time. Key
// material lives only inside this object and is wiped with it.
class PasswordCipher {
 public:
  explicit PasswordCipher(const std::string& password) : ctx_(EVP_CIPHER_CTX_new()) {
    std::array<unsigned char, 24> key{};  // 20 digest bytes, then 4 zero bytes
    unsigned int digestLength = 0;
    bool ok =
        ctx_ &&
        EVP_Digest(password.data(), password.size(), key.data(), &digestLength, EVP_sha1(),
                   nullptr) == 1 &&
        digestLength == 20 &&
        EVP_EncryptInit_ex(ctx_.get(), EVP_aes_192_ecb(), nullptr, key.data(), nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) throw CoreError(0, "The encryption library could not be initialised");
    // The register starts as the encryption of an all-zero block, as in the
    // files already written.
    Block zero{};
    Encrypt(zero, iv_);
  }
  ~PasswordCipher() { OPENSSL_cleanse(iv_.data(), iv_.size()); }
  PasswordCipher(const PasswordCipher&) = delete;
  PasswordCipher& operator=(const PasswordCipher&) = delete;

  // CFB with 8-bit feedback; the register always starts at the vector.
  std::string Run(const std::string& input, bool encrypt) {
    Block reg = iv_, out{};
    std::string result(input.size(), '\0');
    for (std::size_t i = 0; i < input.size(); ++i) {
      Encrypt(reg, out);
      auto in = static_cast<unsigned char>(input[i]);
      auto x = static_cast<unsigned char>(in ^ out[0]);
      result[i] = static_cast<char>(x);
      unsigned char cipherByte = encrypt ? x : in;
      for (std::size_t k = 0; k + 1 < reg.size(); ++k) reg[k] = reg[k + 1];
      reg[15] = cipherByte;
    }
    OPENSSL_cleanse(reg.data(), reg.size());
    OPENSSL_cleanse(out.data(), out.size());
    return result;
  }

 private:
  void Encrypt(const Block& in, Block& out) {
    int length = 0;
    if (EVP_EncryptUpdate(ctx_.get(), out.data(), &length, in.data(),
                          static_cast<int>(in.size())) != 1 ||
        length != 16)
      throw CoreError(0, "The encryption library failed");
  }

  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx_;
  Block iv_{};
};

// Seconds since day 0, for comparing times of last use.
long long Seconds(const DateTime& t) {
  long long days = 0;
  try {
    days = static_cast<long long>(EncodeDate(t.year, t.month, t.day));
  } catch (const CoreError&) {
    days = 0;
  }
  return days * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

constexpr long long kRememberSeconds = 5 * 60;
constexpr int kRememberedCount = 5;
constexpr int kTries = 3;

struct TPwRec {
  std::string fileName;
  SecretString password;
  long long lastUse = 0;
  bool used = false;
  void clear() {
    fileName.clear();
    password.clear();
    lastUse = 0;
    used = false;
  }
};

std::array<TPwRec, kRememberedCount>& Remembered() {
  static std::array<TPwRec, kRememberedCount> table;
  return table;
}

void ClearExpired(long long now) {
  for (auto& entry : Remembered())
    if (entry.used && now - entry.lastUse > kRememberSeconds) entry.clear();
}

bool SameFileName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool PasswordMatches(const std::string& checkValue, const SecretString& typed) {
  SecretString decrypted(DecryptText(checkValue, typed.str()));
  return decrypted.size() == typed.size() &&
         CRYPTO_memcmp(decrypted.str().data(), typed.str().data(), typed.size()) == 0;
}

}  // namespace

std::string EncryptText(const std::string& plain, const std::string& password) {
  PasswordCipher cipher(password);
  return Base64Encode(cipher.Run(plain, true));
}

std::string DecryptText(const std::string& text, const std::string& password) {
  std::string bytes = Base64Decode(text);
  PasswordCipher cipher(password);
  return cipher.Run(bytes, false);
}

std::string PasswordCheckValue(const std::string& password) {
  return EncryptText(password, password);
}

SecretString GetRememberedPassword(const std::string& fileName) {
  long long now = Seconds(Now());
  ClearExpired(now);
  for (auto& entry : Remembered()) {
    if (entry.used && SameFileName(entry.fileName, fileName)) {
      entry.lastUse = now;
      return entry.password;
    }
  }
  return {};
}

void RememberPassword(const std::string& fileName, const SecretString& password) {
  long long now = Seconds(Now());
  ClearExpired(now);
  auto& table = Remembered();
  TPwRec* slot = nullptr;
  // A file already in the table keeps one entry.
  for (auto& entry : table)
    if (entry.used && SameFileName(entry.fileName, fileName)) slot = &entry;
  for (auto& entry : table)
    if (!slot && !entry.used) slot = &entry;
  if (!slot) {
    slot = &table[0];
    for (auto& entry : table)
      if (entry.lastUse < slot->lastUse) slot = &entry;
  }
  slot->clear();
  slot->fileName = fileName;
  slot->password = password;
  slot->lastUse = now;
  slot->used = true;
}

void ForgetAllPasswords() {
  for (auto& entry : Remembered()) entry.clear();
}

bool AskPassword(Interaction& ui, TDatafileInfo& df, const std::string& checkValue) {
  df.HasCrypt = true;
  df.Key.clear();

  // A remembered password is used only when it still opens this file: the
  // file may have been replaced by another one with the same name.
  SecretString remembered = GetRememberedPassword(df.RecFileName);
  if (!remembered.empty()) {
    try {
      if (PasswordMatches(checkValue, remembered)) {
        df.Key = remembered;
        return true;
      }
    } catch (const CoreError&) {
      // A damaged check value is reported below, when the typed password is tried.
    }
  }

  PasswordRequest request;
  request.mode = PasswordRequest::Mode::Existing;
  request.fileName = df.RecFileName;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::optional<SecretString> typed = ui.askPassword(request);
    if (!typed) return false;
    bool right = false;
    try {
      right = PasswordMatches(checkValue, *typed);
    } catch (const CoreError&) {
      ErrorMsg(ui, GetText(9022));
      return false;
    }
    if (right) {
      df.Key = *typed;
      RememberPassword(df.RecFileName, df.Key);
      return true;
    }
    ErrorMsg(ui, GetText(9020));
  }
  return false;
}

bool AskNewPassword(Interaction& ui, TDatafileInfo& df) {
  PasswordRequest request;
  request.mode = PasswordRequest::Mode::New;
  request.fileName = df.RecFileName;
  // The window dialog checks its entries itself; these checks serve the
  // command line, which has no dialog. Three refusals count as a cancel so a
  // scripted answer can never make this loop forever.
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::optional<SecretString> typed = ui.askPassword(request);
    if (!typed) return false;
    const std::string& text = typed->str();
    bool blank = std::all_of(text.begin(), text.end(),
                             [](char c) { return static_cast<unsigned char>(c) <= ' '; });
    if (text.size() < 6 || blank) {
      ErrorMsg(ui, GetText(9026));
      continue;
    }
    df.Key = std::move(*typed);
    return true;
  }
  return false;
}

}  // namespace quendra::core
