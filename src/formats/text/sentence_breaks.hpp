// English sentence boundaries by ICU's sentence break iterator, with the
// standard English abbreviation suppressions ("Mr.", "Dr.", "U.S." ... end no
// sentence), and whitespace collapsing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// The sentences of one paragraph of UTF-8 text, each with its whitespace
// collapsed (collapse_whitespace); sentences left empty are dropped. Line
// breaks inside the text are taken as spaces, so a hard-wrapped paragraph
// splits where its sentences end, not where its lines do.
std::vector<std::string> split_sentences(std::string_view paragraph);

// Runs of white space (spaces, tabs, line breaks, no-break and other Unicode
// spaces) become one space; leading and trailing white space goes.
std::string collapse_whitespace(std::string_view text);

}  // namespace quillora
