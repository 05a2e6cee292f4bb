// The migration scripts as they were in migrations/ at build time, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillora::db {

// SHA-384 of a script's bytes, as the bookkeeping table keeps it.
using Checksum = std::array<std::uint8_t, 48>;

struct EmbeddedScript {
  std::int64_t version;
  std::string_view description;
  bool up;  // false: the down script
  std::string_view sql;
  Checksum checksum;  // worked out from `sql` when the program was built
};

// Ordered by version, the up script before the down script of the same version.
std::span<const EmbeddedScript> embedded_migration_scripts();

}  // namespace quillora::db
