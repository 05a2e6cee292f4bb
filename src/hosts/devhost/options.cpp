/*
 * Turns the argument list into an Options value, stopping at the first argument it cannot accept.
 * One loop splits "--name=value", and a local helper fetches the value either from that split or
 * from the following argument, moving the loop's index on. parse_port and parse_choice then check
 * the text. When an option is repeated the last value wins, except --pick-file, whose values add
 * up in order.
 */
#include "hosts/devhost/options.hpp"

#include <charconv>
#include <string_view>

namespace quillora::devhost {

const char* const kUsage =
    "usage: quillora-devhost [--port N] [--speech system|fake] [--audio system|null]\n"
    "                        [--no-config-dir] [--pick-folder PATH] [--pick-file PATH]...\n"
    "                        [--pick-save PATH]\n";

namespace {

std::expected<std::uint16_t, std::string> parse_port(std::string_view text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so "80x" fails the end check, and
  // "-1" fails in ec because the type is unsigned. The value is read wider than 16 bits so that
  // 65536 is refused here instead of wrapping to 0 in the cast.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 65535) {
    return std::unexpected("--port needs a number from 0 to 65535, not \"" + std::string(text) + "\"");
  }
  return static_cast<std::uint16_t>(value);
}

// False stands for the system name and true for the other, so the result fits the fake_speech and
// null_audio flags directly.
std::expected<bool, std::string> parse_choice(std::string_view option, std::string_view text,
                                              std::string_view system_name, std::string_view other_name) {
  if (text == system_name) return false;
  if (text == other_name) return true;
  return std::unexpected(std::string(option) + " is " + std::string(system_name) + " or " + std::string(other_name) +
                         ", not \"" + std::string(text) + "\"");
}

}  // namespace

std::expected<Options, std::string> parse_options(std::span<const char* const> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Only the first '=' splits: "--pick-file=/a=b" gives the value "/a=b". "--port=" gives an
    // empty inline value, which parse_port refuses.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // Call at most once per option, since taking the next argument advances i.
    auto value = [&]() -> std::expected<std::string_view, std::string> {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) return std::unexpected(std::string(name) + " needs a value");
      return std::string_view(args[++i]);
    };

    // "--no-config-dir=x" fails this test and ends as an unknown argument, because the flag takes
    // no value.
    if (name == "--no-config-dir" && !inline_value) {
      options.no_config_dir = true;
    } else if (name == "--port") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto port = parse_port(*text);
      if (!port) return std::unexpected(port.error());
      options.port = *port;
    } else if (name == "--speech") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto fake = parse_choice(name, *text, "system", "fake");
      if (!fake) return std::unexpected(fake.error());
      options.fake_speech = *fake;
    } else if (name == "--audio") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto null = parse_choice(name, *text, "system", "null");
      if (!null) return std::unexpected(null.error());
      options.null_audio = *null;
    } else if (name == "--pick-folder") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      options.pick_folder = std::string(*text);
    } else if (name == "--pick-file") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      options.pick_files.emplace_back(*text);
    } else if (name == "--pick-save") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      options.pick_save = std::string(*text);
    } else {
      return std::unexpected("unknown argument \"" + std::string(arg) + "\"");
    }
  }
  return options;
}

}  // namespace quillora::devhost
