// SHA-384 by OpenSSL, to check the checksums the build works out for the
// embedded migrations and to make migration lists in tests.
#pragma once

#include <openssl/evp.h>

#include <string_view>

#include "domain/study_log/embedded_migrations.hpp"

namespace quillora::testing {

inline db::Checksum sha384(std::string_view bytes) {
  db::Checksum digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha384(), nullptr);
  return digest;
}

}  // namespace quillora::testing
