/*
 * Turns the study_logs table into one CSV text held in memory. The export loop steps through the
 * rows, asks the caller's lookup for the sentence behind each, and has small helpers write the
 * cells. Text cells are views into the statement, so a row has to be written out before the next
 * step. A failed prepare or step returns its error and drops the text built so far.
 */
#include "domain/study_log/study_log_csv.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace quillora::db {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Seconds with at most three decimals, without trailing zeros: 3000 ms is "3", 1250 ms "1.25".
std::string seconds_text(std::int64_t ms) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(ms) / 1000.0);
  std::string text = buffer;
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

// A text cell without a copy; valid until the statement moves on.
std::string_view text_cell(const Statement& statement, int column) {
  // The text is asked for before its byte count, since fetching it may convert the cell and change
  // its length. A NULL cell gives an empty view.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), column)))
              : std::string_view();
}

std::string rate_text(double rate) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", rate);
  return buffer;
}

}  // namespace

namespace {

void append_field(std::string& out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  // Quotes inside are doubled, so a"b is written as "a""b".
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_integer(std::string& out, std::int64_t value) {
  // The longest 64-bit value has 20 characters with its sign, so the conversion cannot run out of
  // room and ec needs no check.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

}  // namespace

std::string csv_field(std::string_view value) {
  std::string out;
  append_field(out, value);
  return out;
}

std::string local_iso8601(std::int64_t epoch_ms) {
  // Floor division, so that times before 1970 keep their second.
  std::int64_t seconds = epoch_ms / 1000 - (epoch_ms % 1000 < 0 ? 1 : 0);
  // For -1 ms the second is -1, not 0.
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&time, &local)) return std::to_string(epoch_ms);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  // The sign is written separately, so the magnitude is split here: -12600 s is 210 minutes,
  // written "-03:30". The modulo keeps the hours to two digits.
  const int minutes = static_cast<int>((offset < 0 ? -offset : offset) / 60 % (100 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string(stamp) + zone;
}

Result<StudyLogCsv> study_log_csv(Connection& connection, const SentenceLookup& lookup) {
  auto select = connection.prepare(
      "select created_at, file_path, sentence_id, hint_count, audio_count, mistake_count, duration_ms, playback_rate "
      "from study_logs order by created_at, id");
  if (!select) return std::unexpected(select.error());
  StudyLogCsv out;
  out.text.reserve(std::size_t{1} << 20);
  out.text.append(kBom).append(kCsvHeader).append(kLineEnd);
  for (;;) {
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    const std::string_view file_path = text_cell(*select, 1);
    const std::string_view sentence_id = text_cell(*select, 2);
    // An empty lookup function counts as finding nothing.
    auto sentence = lookup ? lookup(file_path, sentence_id) : std::nullopt;
    std::string& line = out.text;
    line.append(local_iso8601(select->column_int64(0))) += ',';
    append_field(line, file_path);
    line += ',';
    append_field(line, sentence_id);
    line += ',';
    // An unknown sentence leaves this cell and the next empty; their commas are still written, so
    // later columns stay under their headings.
    if (sentence) append_field(line, sentence->text);
    line += ',';
    if (sentence) append_field(line, sentence->translation);
    line += ',';
    append_integer(line, select->column_int64(3));
    line += ',';
    append_integer(line, select->column_int64(4));
    line += ',';
    append_integer(line, select->column_int64(5));
    line += ',';
    line.append(seconds_text(select->column_int64(6))) += ',';
    line.append(rate_text(select->column_double(7))).append(kLineEnd);
    ++out.record_count;
  }
  return out;
}

}  // namespace quillora::db
