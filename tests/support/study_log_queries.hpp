// Reads the statistics query templates of the interface (ui/src/queries) and
// renders them as the interface does: each {{name}} becomes the value as one
// SQL string literal, single quotes doubled. Used by the native tests and the
// benchmark.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quillora::testing_support {

inline std::string read_query_template(const std::string& name) {
  std::ifstream in(std::string(QUILLORA_SOURCE_DIR) + "/ui/src/queries/" + name + ".sql", std::ios::binary);
  if (!in) throw std::runtime_error("missing query template " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string sql_string_literal(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

inline std::string render_query(const std::string& name, const std::map<std::string, std::string>& args = {}) {
  const std::string text = read_query_template(name);
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t open = text.find("{{", pos);
    if (open == std::string::npos) break;
    std::size_t close = text.find("}}", open);
    if (close == std::string::npos) throw std::runtime_error("unclosed placeholder in " + name);
    std::string key = text.substr(open + 2, close - open - 2);
    auto it = args.find(key);
    if (it == args.end()) throw std::runtime_error("no value for {{" + key + "}} in " + name);
    out += text.substr(pos, open - pos);
    out += sql_string_literal(it->second);
    pos = close + 2;
  }
  return out + text.substr(pos);
}

}  // namespace quillora::testing_support
