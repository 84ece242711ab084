// Encrypted archive files against vectors made apart from our code
// (tests/fixtures/archive/make_vectors.py, python3-cryptography).

#include "archive/key_file.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>

#include "archive/archive_cipher.h"
#include "archive_test_util.h"

namespace quendra::archive {
namespace {

using testing::Fixture;
using testing::Pattern;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Checks archive file encryption in both directions against stored vectors, then its error
// results, and finally the cipher on its own. kPassword is the password those vectors belong to,
// so changing it breaks the comparisons with the fixtures. An encrypted file is 32 bytes longer
// than its plain content, and the tests rely on this both for expected sizes and for an input that
// is too short. Failures come back as status values, which the tests compare directly.
const core::SecretString kPassword("secret7");

// Writes the high half of each byte first, in lower case: byte 58 gives 3 and 10, hence "3a". The
// digest in vectors.txt has to be written the same way, since the two are compared as strings.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

class KeyFileVectors : public ::testing::TestWithParam<int> {};

// Our encryption gives the vector byte for byte, and the vector decrypts to
// the plain bytes; sizes around the block edges take the partial-block rule.
TEST_P(KeyFileVectors, EncryptAndDecryptMatchTheIndependentVector) {
  const int n = GetParam();
  ScratchDir dir;
  const std::string plain = Pattern(n);
  WriteBytes(dir / "plain.zip", plain);
  const std::string expected = ReadBytes(Fixture("vec_" + std::to_string(n) + ".key"));
  // ReadBytes returns an empty string for a missing file, so this stops the test when a fixture is
  // absent.
  ASSERT_EQ(expected.size(), plain.size() + kCheckBlockSize);

  ASSERT_EQ(EncryptArchiveFile(dir / "plain.zip", dir / "out.key", kPassword).status,
            KeyFileStatus::Done);
  EXPECT_EQ(ReadBytes(dir / "out.key"), expected);

  // Decrypts the stored vector, not our own output, so an error shared by both directions cannot
  // cancel itself out.
  WriteBytes(dir / "given.key", expected);
  ASSERT_EQ(DecryptArchiveFile(dir / "given.key", dir / "back.zip", kPassword).status,
            KeyFileStatus::Done);
  EXPECT_EQ(ReadBytes(dir / "back.zip"), plain);
}

// Size 0 gives a file of just the 32 extra bytes; 15 to 17 and 31 to 33 lie around one and two
// blocks, and 100 is six blocks and 4 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, KeyFileVectors,
                         ::testing::Values(0, 1, 15, 16, 17, 31, 32, 33, 100));

// Several MiB, so the stream runs over many pieces with a partial block at the end.
TEST(KeyFile, LargeFileMatchesTheVectorDigestAndRoundTrips) {
  std::ifstream vectors(Fixture("vectors.txt"));
  std::size_t size = 0;
  std::string digest;
  ASSERT_TRUE(vectors >> size >> digest);
  ScratchDir dir;
  const std::string plain = Pattern(size);
  WriteBytes(dir / "big.zip", plain);
  ASSERT_EQ(EncryptArchiveFile(dir / "big.zip", dir / "big.zip.key", kPassword).status,
            KeyFileStatus::Done);
  const std::string encrypted = ReadBytes(dir / "big.zip.key");
  EXPECT_EQ(encrypted.size(), size + 32);
  EXPECT_EQ(Sha256Hex(encrypted), digest);
  ASSERT_EQ(DecryptArchiveFile(dir / "big.zip.key", dir / "back.zip", kPassword).status,
            KeyFileStatus::Done);
  // EXPECT_EQ would print both very long strings on a mismatch.
  EXPECT_TRUE(ReadBytes(dir / "back.zip") == plain);
}

TEST(KeyFile, WrongPasswordWritesNothingAndKeepsAnExistingOutput) {
  ScratchDir dir;
  WriteBytes(dir / "vec.key", ReadBytes(Fixture("vec_100.key")));
  WriteBytes(dir / "vec", "precious");
  const core::SecretString wrong("secret8");
  EXPECT_FALSE(ArchivePasswordFits(dir / "vec.key", wrong));
  EXPECT_TRUE(ArchivePasswordFits(dir / "vec.key", kPassword));
  EXPECT_EQ(DecryptArchiveFile(dir / "vec.key", dir / "vec", wrong).status,
            KeyFileStatus::WrongPassword);
  EXPECT_EQ(ReadBytes(dir / "vec"), "precious");
  EXPECT_EQ(DecryptArchiveFile(dir / "vec.key", dir / "new.zip", wrong).status,
            KeyFileStatus::WrongPassword);
  EXPECT_FALSE(testing::fs::exists(dir / "new.zip"));
  // Only the two files of the test: no work file left behind.
  EXPECT_EQ(std::distance(testing::fs::directory_iterator(dir.path()), {}), 2);
}

TEST(KeyFile, ShortOrMissingInputIsReported) {
  ScratchDir dir;
  // One byte less than the 32 that even an empty archive takes when encrypted; it is reported as a
  // wrong password, not under a status of its own.
  WriteBytes(dir / "short.key", std::string(31, 'x'));
  EXPECT_EQ(DecryptArchiveFile(dir / "short.key", dir / "short", kPassword).status,
            KeyFileStatus::WrongPassword);
  EXPECT_EQ(DecryptArchiveFile(dir / "none.key", dir / "none", kPassword).status,
            KeyFileStatus::CannotOpenInput);
  EXPECT_EQ(EncryptArchiveFile(dir / "none.zip", dir / "none.key", kPassword).status,
            KeyFileStatus::CannotOpenInput);
  // Here the input exists, so the failure comes from the output side: missing parent folders are
  // not created.
  WriteBytes(dir / "a.zip", "abc");
  EXPECT_EQ(EncryptArchiveFile(dir / "a.zip", dir / "no/such/folder/a.key", kPassword).status,
            KeyFileStatus::CannotCreateOutput);
}

// The chain runs on from one call to the next exactly as in one pass.
TEST(ChainedCipher, PiecesGiveTheSameResultAsOnePass) {
  const std::string plain = Pattern(16 * 5 + 7);
  std::string onePass(plain.size(), '\0'), pieces(plain.size(), '\0');
  auto in = reinterpret_cast<const unsigned char*>(plain.data());
  {
    ChainedCipher c("secret7", ChainedCipher::Direction::Encrypt);
    c.process(in, reinterpret_cast<unsigned char*>(onePass.data()), plain.size());
  }
  {
    ChainedCipher c("secret7", ChainedCipher::Direction::Encrypt);
    auto out = reinterpret_cast<unsigned char*>(pieces.data());
    // Pieces of 32, 16 and 39 bytes make up the 87. All but the last are whole 16-byte blocks; the
    // 7 bytes left over form the partial block, which comes only at the end.
    c.process(in, out, 32);
    c.process(in + 32, out + 32, 16);
    c.process(in + 48, out + 48, plain.size() - 48);
  }
  EXPECT_EQ(onePass, pieces);
  // Decrypting in place, in other pieces, gives the plain text back.
  ChainedCipher d("secret7", ChainedCipher::Direction::Decrypt);
  auto buffer = reinterpret_cast<unsigned char*>(pieces.data());
  d.process(buffer, buffer, 16);
  d.process(buffer + 16, buffer + 16, pieces.size() - 16);
  EXPECT_EQ(pieces, plain);
}

}  // namespace
}  // namespace quendra::archive
