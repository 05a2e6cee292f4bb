/*
 * Supplies start_database, which returns a newly made shared Pool.
 */
#include "db/pool.hpp"

namespace quillora {

Result<std::shared_ptr<Pool>> start_database(Runtime&, const std::string&) { return std::make_shared<Pool>(); }

}  // namespace quillora
