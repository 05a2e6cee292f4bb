// Reads the statistics query templates of the interface (ui/src/queries) and
// renders them as the interface does: each {{name}} becomes the value as one
// SQL string literal, single quotes doubled. Used by the native tests and the
// benchmark. The templates as they were before the database kept its own
// statistics summary are kept in tests/fixtures/study_log_queries_before/,
// those that have changed since, so that the tests can hold the new SQL to
// the old results.
#pragma once

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quillora::testing_support {

inline std::optional<std::string> read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string read_query_template(const std::string& name) {
  auto text = read_text_file(std::string(QUILLORA_SOURCE_DIR) + "/ui/src/queries/" + name + ".sql");
  if (!text) throw std::runtime_error("missing query template " + name);
  return *text;
}

// Whether the query's template has changed since the statistics summary.
inline bool has_query_template_before(const std::string& name) {
  return read_text_file(std::string(QUILLORA_SOURCE_DIR) + "/tests/fixtures/study_log_queries_before/" + name + ".sql")
      .has_value();
}

// The template as it was before the statistics summary (the current one when it has not changed).
inline std::string read_query_template_before(const std::string& name) {
  auto text =
      read_text_file(std::string(QUILLORA_SOURCE_DIR) + "/tests/fixtures/study_log_queries_before/" + name + ".sql");
  return text ? *text : read_query_template(name);
}

inline std::string sql_string_literal(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

inline std::string render_template(const std::string& name, const std::string& text,
                                   const std::map<std::string, std::string>& args) {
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

inline std::string render_query(const std::string& name, const std::map<std::string, std::string>& args = {}) {
  return render_template(name, read_query_template(name), args);
}

inline std::string render_query_before(const std::string& name, const std::map<std::string, std::string>& args = {}) {
  return render_template(name, read_query_template_before(name), args);
}

}  // namespace quillora::testing_support
