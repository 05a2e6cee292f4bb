// The file name of a library made in the application, from its title.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The title made fit for a file name: "/", "\", ":", "*", "?", '"', "<", ">",
// "|" and control characters become "_", surrounding white space and leading
// dots go, and a long title is cut (at a character boundary) so that the name
// with its suffix and numbering stays within the file system's limit.
// Nothing when nothing is left (an empty title, or dots only).
std::optional<std::string> library_file_stem(std::string_view title);

// "<stem><suffix>" for the first name, "<stem> (n)<suffix>" for the n-th (n >= 2).
std::string numbered_file_name(std::string_view stem, int n, std::string_view suffix);

}  // namespace quillora
