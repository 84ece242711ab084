// Field encryption, Base64, the password check value, the password questions
// and the password memory.

#include "core/crypto/crypto.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/error.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

// Made independently of this code with python3 (hashlib and the
// "cryptography" package): key = sha1(password) + 4 zero bytes; vector =
// AES-192-ECB(key, 16 zero bytes), which `openssl enc -aes-192-ecb -nopad -K`
// confirms (c256bf816d0ff5b46791d39df8b1b6eb for "secret1"); cipher =
// Cipher(AES(key), CFB8(vector)); text = base64.b64encode(cipher).
struct Vector {
  const char* plain;
  const char* password;
  const char* cipher;
};
// The rows from "A" to "ABCD" grow by one byte, and the start of the cipher text stays the same: a
// byte is encrypted from the bytes before it, never from those after it.
const Vector kVectors[] = {
    {"secret1", "secret1", "TDl8W1qxKQ=="},
    {"A", "secret1", "fg=="},
    {"AB", "secret1", "fjM="},
    {"ABC", "secret1", "fjPC"},
    {"ABCD", "secret1", "fjPCKg=="},
    {"Hansen, Anna \xE9", "Quendra2026", "WmwA4EHFHP96xycLyYs="},
    {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "Quendra2026",
     "anTi70llx4GIEE77spjLkoWxXQrEbtT30omDiNnfNVv0sbfEwm7YSCYzSzz8kOM1ZNF34j1Pgp+GU8CU"},
    {"", "secret1", ""},
};

TEST(Encryption, KnownVectorsBothWays) {
  for (const auto& v : kVectors) {
    EXPECT_EQ(EncryptText(v.plain, v.password), v.cipher) << v.plain;
    EXPECT_EQ(DecryptText(v.cipher, v.password), v.plain) << v.cipher;
    // Equal texts give equal cipher texts: the register restarts every time.
    EXPECT_EQ(EncryptText(v.plain, v.password), EncryptText(v.plain, v.password));
  }
  EXPECT_EQ(PasswordCheckValue("secret1"), "TDl8W1qxKQ==");
  // A wrong password raises no error, it only yields other text. Callers therefore have to compare
  // the result with what they expect.
  EXPECT_NE(DecryptText("TDl8W1qxKQ==", "secret2"), "secret1");
  EXPECT_EQ(Base64Length(60), 80);
  EXPECT_EQ(EncryptText(std::string(60, 'z'), "pw").size(), 80u);
}

TEST(Encryption, MalformedTextFails) {
  // Lengths 3, 11 and 1: none is a multiple of four.
  for (const char* text : {"abc", "TDl8W1qxKQ=", "A"}) {
    try {
      DecryptText(text, "secret1");
      ADD_FAILURE() << text;
    } catch (const CoreError& e) {
      EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
    }
  }
}

TEST(Base64, StandardEncoding) {
  // RFC 4648 section 10.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [bytes, text] : cases) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  // The bits 111110 111111 1111 give 62, 63 and, filled up with two zero bits, 60: the characters
  // +, / and 8.
  EXPECT_EQ(Base64Encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, LenientDecoding) {
  // In "Zm9/" the last byte is made of the low two bits of "9" (01) and the six of "/" (111111),
  // which is 0x7F. In "Zm9=" those two bits are left over and dropped.
  const std::pair<const char*, std::string> cases[] = {
      {"Zh==", "f"},                             // unused low bits are ignored
      {"Zm9=", "fo"},       {"Zm9!", "fo\x7F"},  // outside the alphabet counts as 63, like "/"
      {"Zm9/", "fo\x7F"},   {"Zm9\xE9", "fo\x7F"},
      {"Zg==Zm9v", "ffoo"},  // padding ends only its own group
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(Base64Decode(text), bytes) << text;
  // Leniency stops at the length: 1, 2, 3 and 5 characters leave an incomplete group of four.
  for (const char* bad : {"Z", "Zg", "Zg=", "Zm9vY"})
    EXPECT_THROW(Base64Decode(bad), CoreError) << bad;
}

// A clock the test moves forward.
class Passwords : public ::testing::Test {
 protected:
  DateTime now{2026, 1, 10, 12, 0, 0};
  ScopedClock clock{[this] { return now; }};
  testing::ScriptedInteraction ui;
  std::unique_ptr<TDatafileInfo> df = NewDataFileInfo();
  const std::string check = PasswordCheckValue("secret1");

  void SetUp() override {
    // The remembered passwords belong to no object, so they would pass from one test to the next.
    ForgetAllPasswords();
    df->RecFileName = "/data/Study.rec";
  }
  void TearDown() override { ForgetAllPasswords(); }
  // Carries minutes into hours but not hours into days. From noon that is enough for the tests
  // here, which move 15 minutes at most.
  void Minutes(int m) {
    now.minute += m;
    now.hour += now.minute / 60;
    now.minute %= 60;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) {
      EXPECT_EQ(m.kind, MsgKind::Error);
      out.push_back(m.text);
    }
    return out;
  }
};

TEST_F(Passwords, TriesUntilRightOrThreeWrong) {
  struct Case {
    std::vector<std::optional<std::string>> typed;
    bool opened;
    int asked;
    std::vector<std::string> errors;
  };
  const std::string wrong = GetText(9020);
  // In the fourth row the right password comes after three wrong ones and is never asked for:
  // asked stays 3.
  const Case cases[] = {
      {{"secret1"}, true, 1, {}},
      {{"Secret1", "secret1"}, true, 2, {wrong}},
      {{"a", "b", "secret1"}, true, 3, {wrong, wrong}},
      {{"a", "b", "c", "secret1"}, false, 3, {wrong, wrong, wrong}},
      {{std::nullopt}, false, 1, {}},
      {{"a", std::nullopt}, false, 2, {wrong}},
  };
  for (const auto& c : cases) {
    // Without this the password accepted in one row would open the next without a question.
    ForgetAllPasswords();
    ui = {};
    // A key left from before, so that the empty key expected after a failure has to come from
    // AskPassword itself.
    df->Key = SecretString("stale");
    ui.passwords.assign(c.typed.begin(), c.typed.end());
    EXPECT_EQ(AskPassword(ui, *df, check), c.opened);
    EXPECT_TRUE(df->HasCrypt);
    EXPECT_EQ(df->Key.str(), c.opened ? "secret1" : "");
    EXPECT_EQ(static_cast<int>(ui.passwordRequests.size()), c.asked);
    EXPECT_EQ(Errors(), c.errors);
    for (const auto& r : ui.passwordRequests) {
      EXPECT_EQ(r.mode, PasswordRequest::Mode::Existing);
      EXPECT_EQ(r.fileName, df->RecFileName);
    }
    EXPECT_EQ(GetRememberedPassword(df->RecFileName).str(), c.opened ? "secret1" : "");
  }
}

TEST_F(Passwords, DamagedCheckValueStopsAtOnce) {
  ui.passwords = {"secret1", "secret1"};
  // The value has 11 characters and cannot be decoded, so no password could ever match. Asking
  // again is pointless: the second scripted one stays unused, and the message is 9022, not 9020 as
  // for a wrong password.
  EXPECT_FALSE(AskPassword(ui, *df, "TDl8W1qxKQ="));
  EXPECT_EQ(Errors(), std::vector<std::string>{GetText(9022)});
  EXPECT_EQ(ui.passwordRequests.size(), 1u);
  EXPECT_TRUE(df->Key.empty());
}

TEST_F(Passwords, RememberedForFiveMinutesAfterLastUse) {
  ui.passwords = {"secret1"};
  ASSERT_TRUE(AskPassword(ui, *df, check));
  auto again = NewDataFileInfo();
  again->RecFileName = "/DATA/study.REC";  // same file, other letter case

  // Used at 12:04 and 12:09. The second use is nine minutes after the password was typed, so it
  // works only because the first renewed the time.
  Minutes(4);
  EXPECT_TRUE(AskPassword(ui, *again, check));
  Minutes(5);  // five minutes after the last use: still remembered
  EXPECT_TRUE(AskPassword(ui, *again, check));
  EXPECT_EQ(ui.passwordRequests.size(), 1u);
  EXPECT_EQ(again->Key.str(), "secret1");

  Minutes(6);
  EXPECT_FALSE(AskPassword(ui, *again, check));  // asks again, the test cancels
  EXPECT_EQ(ui.passwordRequests.size(), 2u);
  EXPECT_TRUE(GetRememberedPassword(df->RecFileName).empty());
}

TEST_F(Passwords, RememberedPasswordMustStillFitTheFile) {
  // The remembered password is tested against the check value first; it does not fit, so the user
  // is asked and the right one takes its place.
  RememberPassword(df->RecFileName, SecretString("other pw"));
  ui.passwords = {"secret1"};
  EXPECT_TRUE(AskPassword(ui, *df, check));
  EXPECT_EQ(ui.passwordRequests.size(), 1u);
  EXPECT_EQ(GetRememberedPassword(df->RecFileName).str(), "secret1");
}

TEST_F(Passwords, TableKeepsFiveAndReplacesTheOldest) {
  // f1 to f5 are stored at 12:00 to 12:04 and the clock stops at 12:05, where f1 is exactly five
  // minutes old and still readable.
  for (int i = 1; i <= 5; ++i) {
    RememberPassword("f" + std::to_string(i), SecretString("pw" + std::to_string(i)));
    Minutes(1);
  }
  EXPECT_EQ(GetRememberedPassword("f1").str(), "pw1");  // f1 is now the latest used
  RememberPassword("f6", SecretString("pw6"));          // replaces f2, the oldest
  EXPECT_TRUE(GetRememberedPassword("f2").empty());
  for (int i : {1, 3, 4, 5, 6})
    EXPECT_EQ(GetRememberedPassword("F" + std::to_string(i)).str(), "pw" + std::to_string(i));
  RememberPassword("f3", SecretString("new"));  // one entry per file
  EXPECT_EQ(GetRememberedPassword("f3").str(), "new");
  // A second entry for f3 would have pushed another file out of the full table.
  for (int i : {1, 4, 5, 6}) EXPECT_FALSE(GetRememberedPassword("f" + std::to_string(i)).empty());
}

TEST_F(Passwords, NewPasswordNeedsSixCharacters) {
  const std::string tooShort = GetText(9026);
  struct Case {
    std::vector<std::optional<std::string>> typed;
    bool accepted;
    const char* key;
    int refusals;
  };
  // Five characters are refused and six accepted. Six spaces or six tabs are refused as well,
  // while " six ok" passes and keeps its leading space. Three refusals end the questions, so
  // "longenough" is not reached.
  const Case cases[] = {
      {{"secret1"}, true, "secret1", 0},
      {{"12345", "123456"}, true, "123456", 1},
      {{"      ", "\t\t\t\t\t\t", " six ok"}, true, " six ok", 2},
      {{std::nullopt}, false, "", 0},
      {{"abc", std::nullopt}, false, "", 1},
      {{"a", "b", "c", "longenough"}, false, "", 3},
  };
  for (const auto& c : cases) {
    ui = {};
    df->Key.clear();
    ui.passwords.assign(c.typed.begin(), c.typed.end());
    EXPECT_EQ(AskNewPassword(ui, *df), c.accepted);
    EXPECT_EQ(df->Key.str(), c.key);
    EXPECT_EQ(Errors(), std::vector<std::string>(static_cast<std::size_t>(c.refusals), tooShort));
    for (const auto& r : ui.passwordRequests) EXPECT_EQ(r.mode, PasswordRequest::Mode::New);
  }
}

}  // namespace
}  // namespace quendra::core
