/*
 * Holds the page's fetch transport and places a script element in an HTML page by text search,
 * without parsing it. inject_script looks for the head, then for the html tag, and falls back to
 * the very start, so the element is inserted whatever the input.
 */
#include "hosts/devhost/page.hpp"

#include <algorithm>
#include <cctype>

namespace quillora::devhost {

const std::string_view kFetchTransport =
    "function (command, args, key) {\n"
    "    return fetch('/__bridge/' + encodeURIComponent(command), {\n"
    "      method: 'POST',\n"
    "      headers: { 'Content-Type': 'application/json', 'X-Bridge-Key': key },\n"
    "      body: JSON.stringify(args),\n"
    "    }).then(function (response) {\n"
    "      return response.text().then(function (text) { return { ok: response.ok, body: text }; });\n"
    "    });\n"
    "  }";

namespace {

// Position of `tag` (lower case, e.g. "<head") as a whole tag name, case-insensitively, from `from`.
std::size_t find_tag(std::string_view html, std::string_view tag, std::size_t from = 0) {
  for (std::size_t i = from; i + tag.size() <= html.size(); ++i) {
    bool same = std::equal(tag.begin(), tag.end(), html.begin() + static_cast<std::ptrdiff_t>(i),
                           [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    // A prefix match is not enough: in "<header>" the character after "<head" is 'e', so the
    // search goes on.
    if (!same) continue;
    std::size_t after = i + tag.size();
    if (after == html.size()) return i;
    char next = html[after];
    if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next))) return i;
  }
  return std::string_view::npos;
}

std::size_t end_of_tag(std::string_view html, std::size_t start) {
  auto close = html.find('>', start);
  return close == std::string_view::npos ? std::string_view::npos : close + 1;
}

}  // namespace

std::string inject_script(std::string_view html, std::string_view script) {
  std::string element = "<script>" + std::string(script) + "</script>";
  std::size_t at = std::string_view::npos;
  std::size_t head = find_tag(html, "<head");
  std::size_t head_open_end = head == std::string_view::npos ? head : end_of_tag(html, head);
  if (head_open_end != std::string_view::npos) {
    std::size_t head_close = find_tag(html, "</head", head_open_end);
    std::size_t first_script = find_tag(html, "<script", head_open_end);
    // npos is the largest size_t, so min picks the earlier position, or the only one found. For
    // "<head><meta><script>" the head opens up to 6 and the script is at 12, so the element goes
    // in at 12.
    at = std::min(head_close, first_script);
    if (at == std::string_view::npos) at = head_open_end;
  } else if (std::size_t root = find_tag(html, "<html"); root != std::string_view::npos) {
    at = end_of_tag(html, root);
  }
  // Reached with npos when there is no complete head or html tag, as in a fragment or an empty
  // page.
  if (at == std::string_view::npos) at = 0;
  std::string out(html.substr(0, at));
  out += element;
  out += html.substr(at);
  return out;
}

}  // namespace quillora::devhost
