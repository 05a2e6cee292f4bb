// search_in_dictionary: looks the text up in the desktop's dictionary application.
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/opener.hpp"

namespace quillora {

struct SearchInDictionaryRequest {
  std::string text;
  static std::expected<SearchInDictionaryRequest, std::string> from_json(const Json& value);
};

// Opens "dict://" + text (unchanged) with the opener and returns null without waiting for it.
CommandResult<> search_in_dictionary(Opener& opener, const SearchInDictionaryRequest& req);

}  // namespace quillora
