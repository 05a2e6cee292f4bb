// The migration scripts as they were in migrations/ at build time, byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillora::db {

struct EmbeddedScript {
  std::int64_t version;
  std::string_view description;
  bool up;  // false: the down script
  std::string_view sql;
};

// Ordered by version, the up script before the down script of the same version.
std::span<const EmbeddedScript> embedded_migration_scripts();

}  // namespace quillora::db
