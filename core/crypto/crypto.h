#pragma once
// Data file passwords and encrypted field values. The transformation is fixed
// by the files already stored: SHA-1 of the password as an AES-192 key (20
// digest bytes and 4 zero bytes), CFB with 8-bit feedback, Base64 text.

#include <string>

#include "core/crypto/secret.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::core {

// Encrypts `plain` (no padding: as many cipher bytes as plain bytes) and
// returns it in Base64. Equal texts give equal results. Throws CoreError only
// when the encryption library itself fails.
std::string EncryptText(const std::string& plain, const std::string& password);
// Reverses EncryptText. Throws CoreError "Base64: Incorrect string format"
// when the length is not a multiple of 4.
std::string DecryptText(const std::string& text, const std::string& password);

std::string Base64Encode(const std::string& bytes);
// Throws CoreError as above. A character outside the alphabet counts as 63
// and the unused low bits before "=" are ignored, as stored files expect.
std::string Base64Decode(const std::string& text);
constexpr int Base64Length(int n) {
  return ((n + 2) / 3) * 4;
}

// The check value stored in the data file header for `password`.
std::string PasswordCheckValue(const std::string& password);

// Asks for the password of df (checkValue from its header) as the opening of a
// data file does: a remembered password that fits the check value first, then
// up to three tries (error 9020 after each wrong one; a damaged check value
// shows error 9022 and stops). Sets df.HasCrypt. On success df.Key holds the
// password, it is remembered and true is returned; otherwise df.Key is empty.
bool AskPassword(Interaction& ui, TDatafileInfo& df, const std::string& checkValue);
// Asks for a new password for df. A password under 6 characters or blank is
// refused with error 9026 and asked again; false when cancelled or refused
// three times. On success df.Key holds it.
bool AskNewPassword(Interaction& ui, TDatafileInfo& df);

// The short-lived password memory (5 entries, 5 minutes after last use, file
// names in any letter case, in memory only). Getting a password counts as a
// use; an empty result means none. Remembering a sixth file replaces the
// entry used longest ago.
SecretString GetRememberedPassword(const std::string& fileName);
void RememberPassword(const std::string& fileName, const SecretString& password);
void ForgetAllPasswords();

}  // namespace quendra::core
