#include "commands/dictionary.hpp"

namespace quillora {

std::expected<SearchInDictionaryRequest, std::string> SearchInDictionaryRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct SearchInDictionaryRequest");
  auto text = reader.required<std::string>("text");
  if (reader.error()) return std::unexpected(*reader.error());
  return SearchInDictionaryRequest{std::move(text)};
}

CommandResult<> search_in_dictionary(Opener& opener, const SearchInDictionaryRequest& req) {
  auto started = opener.open("dict://" + req.text);
  // Only a failed start is reported; null does not mean an entry was found.
  if (!started)
    return std::unexpected(CommandError::generic("failed to open dictionary: " + started.error().details()));
  return nullptr;
}

}  // namespace quillora
