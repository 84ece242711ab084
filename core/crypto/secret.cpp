/*
 * Wipes memory with OPENSSL_cleanse, which the compiler does not drop as it may a plain memset.
 */
#include "core/crypto/secret.h"

#include <openssl/crypto.h>

namespace quendra::core {

void SecureWipe(void* data, std::size_t size) {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

}  // namespace quendra::core
