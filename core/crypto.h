#pragma once
// Data file passwords and encrypted field values. The transformation is fixed
// by the files already stored: SHA-1 of the password as an AES-192 key (20
// digest bytes and 4 zero bytes), CFB with 8-bit feedback, Base64 text.

#include <string>

#include "core/datafile.h"
#include "core/interaction.h"
#include "core/secret.h"

namespace quendra::core {

// Encrypts `plain` (no padding: as many cipher bytes as plain bytes) and
// returns it in Base64.
std::string EncryptText(const std::string& plain, const std::string& password);
// Reverses EncryptText. Throws CoreError "Base64: Incorrect string format"
// when the length is not a multiple of 4.
std::string DecryptText(const std::string& text, const std::string& password);

std::string Base64Encode(const std::string& bytes);
std::string Base64Decode(const std::string& text);  // throws CoreError as above
constexpr int Base64Length(int n) { return ((n + 2) / 3) * 4; }

// The check value stored in the data file header for `password`.
std::string PasswordCheckValue(const std::string& password);

// Asks for the password of df (checkValue from its header) as the opening of a
// data file does: remembered passwords first, then up to three tries. On
// success df.Key holds the password and true is returned.
bool AskPassword(Interaction& ui, TDatafileInfo& df, const std::string& checkValue);
// Asks for a new password for df; false when cancelled. On success df.Key holds it.
bool AskNewPassword(Interaction& ui, TDatafileInfo& df);

// The short-lived password memory (5 entries, 5 minutes after last use).
SecretString GetRememberedPassword(const std::string& fileName);
void RememberPassword(const std::string& fileName, const SecretString& password);
void ForgetAllPasswords();

}  // namespace quendra::core
