/*
 * Turns a failed command's variant and message into the JSON the page receives.
 */
#include "commands/command_errors.hpp"

namespace quillora {

Json CommandError::to_json() const {
  Json out = Json::object();
  out["name"] = variant_ == Variant::Generic ? "Generic" : "Shell";
  out["message"] = message_;
  return out;
}

}  // namespace quillora
