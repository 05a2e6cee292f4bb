// Reading and writing the library document with libyaml. The document is
// first read into a flat list of events (aliases resolved to the index of the
// node they name), then the schema walks that list.
#include <yaml.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>

#include "domain/library/library.hpp"

namespace quillora {

namespace {

constexpr const char* kNullTag = "tag:yaml.org,2002:null";

struct Position {
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based
};

Position position_of(const yaml_mark_t& mark) { return {mark.line + 1, mark.column + 1}; }

// Builds the debug text that Error::yaml carries. Path "title" with message "m" at {3, 8} becomes
// Error(, the quoted "title: m", then ", line: 3, column: 8)". An empty path drops the prefix, and
// nullopt drops the position.
Error yaml_error(std::string_view path, std::string_view message, std::optional<Position> at) {
  std::string text = path.empty() ? std::string(message) : std::string(path) + ": " + std::string(message);
  std::string details = "Error(" + debug_quote(text);
  if (at) details += ", line: " + std::to_string(at->line) + ", column: " + std::to_string(at->column);
  return Error::yaml(details + ")");
}

// One step of the flattened document. A node's events lie next to each other, so link lets a whole
// subtree be skipped in one jump. For "a: [x]" the list is 0 MappingStart (link 5), 1 "a", 2
// SequenceStart (link 4), 3 "x", 4 SequenceEnd, 5 MappingEnd.
struct Event {
  enum class Kind : std::uint8_t { Scalar, SequenceStart, SequenceEnd, MappingStart, MappingEnd, Alias };
  Kind kind = Kind::Scalar;
  bool plain = false;     // a scalar written without quotes or block indicators
  bool tagged = false;    // a scalar with an explicit tag
  bool null_tag = false;  // ... and that tag is !!null
  std::size_t link = 0;   // start events: index of the matching end; aliases: index of the named node
  Position at;
  std::string value;  // scalar text as written
};

Event make_event(Event::Kind kind, Position at) {
  Event e;
  e.kind = kind;
  e.at = at;
  return e;
}

// Owns a libyaml parser. Copying is disabled because two holders would delete the same buffers,
// and the destructor deletes only what was successfully initialized.
class Parser {
 public:
  Parser() { ok_ = yaml_parser_initialize(&parser_) != 0; }
  ~Parser() {
    if (ok_) yaml_parser_delete(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  bool ok() const { return ok_; }
  yaml_parser_t* get() { return &parser_; }

 private:
  yaml_parser_t parser_{};
  bool ok_ = false;
};

// Frees one libyaml event at the end of its scope. Use a new holder for each event: a second parse
// into the same one would overwrite the pointers of the first and leak them.
class ParsedEvent {
 public:
  ParsedEvent() = default;
  ~ParsedEvent() {
    if (filled_) yaml_event_delete(&event_);
  }
  ParsedEvent(const ParsedEvent&) = delete;
  ParsedEvent& operator=(const ParsedEvent&) = delete;
  // Parses the next event into this (empty) holder.
  bool parse(yaml_parser_t* parser) {
    filled_ = yaml_parser_parse(parser, &event_) != 0;
    return filled_;
  }
  const yaml_event_t& get() const { return event_; }

 private:
  yaml_event_t event_{};
  bool filled_ = false;
};

// The context libyaml may give is appended with its own position inside the message, while the
// error's line and column are those of the problem itself.
Error parser_error(const yaml_parser_t& p) {
  std::string message = p.problem ? p.problem : "unknown YAML error";
  if (p.problem && p.context) {
    Position at = position_of(p.context_mark);
    message +=
        ", " + std::string(p.context) + " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
  }
  return yaml_error("", message, position_of(p.problem_mark));
}

std::string_view as_text(const yaml_char_t* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

struct LoadedDocument {
  std::vector<Event> events;
  bool has_aliases = false;  // without aliases every event is read at most once
};

// The events of the single document in text.
Result<LoadedDocument> load_events(std::string_view text) {
  Parser parser;
  if (!parser.ok()) return std::unexpected(yaml_error("", "cannot start the YAML parser", std::nullopt));
  // The parser keeps a pointer into text rather than a copy, so text has to outlive it.
  yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size());

  LoadedDocument document;
  std::vector<Event>& events = document.events;
  // A starting guess of one event per 16 bytes to save reallocations; the list still grows when
  // the document is denser.
  events.reserve(text.size() / 16);
  std::vector<std::size_t> open;  // indexes of the unfinished collections
  std::unordered_map<std::string, std::size_t> anchors;
  int documents = 0;
  auto remember_anchor = [&](const yaml_char_t* anchor) {
    // Has to run before the node's event is pushed, since events.size() is then the index the node
    // is about to get. A repeated anchor name replaces the earlier one, so an alias gets the
    // latest definition before it.
    if (anchor) anchors[std::string(as_text(anchor))] = events.size();
  };
  for (;;) {
    ParsedEvent parsed;
    if (!parsed.parse(parser.get())) return std::unexpected(parser_error(*parser.get()));
    const yaml_event_t& e = parsed.get();
    Position at = position_of(e.start_mark);
    switch (e.type) {
      case YAML_STREAM_END_EVENT:
        // The end of the stream is the one successful way out of the loop. Empty or comment-only
        // input arrives here without having started a document.
        if (documents == 0) return std::unexpected(yaml_error("", "EOF while parsing a value", std::nullopt));
        return document;
      case YAML_DOCUMENT_START_EVENT:
        if (++documents > 1) {
          return std::unexpected(yaml_error(
              "", "deserializing from YAML containing more than one document is not supported", std::nullopt));
        }
        break;
      case YAML_SCALAR_EVENT: {
        remember_anchor(e.data.scalar.anchor);
        Event ev = make_event(Event::Kind::Scalar, at);
        ev.plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        ev.tagged = e.data.scalar.tag != nullptr;
        ev.null_tag = ev.tagged && as_text(e.data.scalar.tag) == kNullTag;
        // Copied because parsed frees the libyaml event at the end of this turn. Using the length
        // instead of a terminator keeps NUL characters inside the text.
        ev.value.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
        events.push_back(std::move(ev));
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        bool sequence = e.type == YAML_SEQUENCE_START_EVENT;
        remember_anchor(sequence ? e.data.sequence_start.anchor : e.data.mapping_start.anchor);
        open.push_back(events.size());
        events.push_back(make_event(sequence ? Event::Kind::SequenceStart : Event::Kind::MappingStart, at));
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        bool sequence = e.type == YAML_SEQUENCE_END_EVENT;
        // libyaml delivers starts and ends properly nested, so the innermost open collection is
        // the one ending here, and the index of its end is the current size.
        events[open.back()].link = events.size();
        open.pop_back();
        events.push_back(make_event(sequence ? Event::Kind::SequenceEnd : Event::Kind::MappingEnd, at));
        break;
      }
      case YAML_ALIAS_EVENT: {
        // The anchor must already have been seen, so an alias placed before its anchor fails.
        // Anchors are recorded for scalars and collection starts alone, hence a link never leads
        // to another alias.
        auto found = anchors.find(std::string(as_text(e.data.alias.anchor)));
        if (found == anchors.end()) return std::unexpected(yaml_error("", "unknown anchor", at));
        document.has_aliases = true;
        Event ev = make_event(Event::Kind::Alias, at);
        ev.link = found->second;
        events.push_back(std::move(ev));
        break;
      }
      // The stream start and document end carry nothing that the schema walk needs.
      default:
        break;
    }
  }
}

// An empty value counts as null because "id:" with nothing after it arrives as an empty plain
// scalar.
bool is_null_spelling(std::string_view v) { return v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL"; }

bool is_bool_spelling(std::string_view v) {
  return v == "true" || v == "True" || v == "TRUE" || v == "false" || v == "False" || v == "FALSE";
}

bool is_integer_spelling(std::string_view v) {
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) v.remove_prefix(1);
  // After an optional sign, 1 to 18 decimal digits: "-12" passes, while "-" and "1.5" do not.
  return !v.empty() && v.size() <= 18 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_float_spelling(std::string_view v) {
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) v.remove_prefix(1);
  if (v == ".inf" || v == ".Inf" || v == ".INF" || v == ".nan" || v == ".NaN" || v == ".NAN") return true;
  // digits tells whether the part being read, mantissa or exponent, has a digit yet; dot and
  // exponent may each be set once.
  bool digits = false, dot = false, exponent = false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !dot && !exponent) {
      dot = true;
    } else if ((c == 'e' || c == 'E') && digits && !exponent) {
      exponent = true;
      // The exponent needs digits of its own. "1e5" sets digits again at the 5 and passes, but
      // "1e" ends with digits false and fails.
      digits = false;
      if (i + 1 < v.size() && (v[i + 1] == '-' || v[i + 1] == '+')) ++i;
    } else {
      return false;
    }
  }
  // Requiring a dot or an exponent leaves plain integers out: "1." and ".5" pass, "15" does not.
  return digits && (dot || exponent);
}

// How a value is named in an "invalid type" message.
std::string describe(const Event& e) {
  switch (e.kind) {
    case Event::Kind::SequenceStart:
      return "sequence";
    case Event::Kind::MappingStart:
      return "map";
    default:
      break;
  }
  // Only untagged plain scalars are named by their spelling; a quoted '42' is described as a
  // string, a bare 42 as an integer.
  if (e.plain && !e.tagged) {
    if (is_null_spelling(e.value)) return "unit value";
    if (is_bool_spelling(e.value))
      return "boolean `" + std::string(e.value[0] == 't' || e.value[0] == 'T' ? "true" : "false") + "`";
    if (is_integer_spelling(e.value)) return "integer `" + e.value + "`";
    if (is_float_spelling(e.value)) return "floating point `" + e.value + "`";
  }
  return "string " + debug_quote(e.value);
}

// Walks the events along the schema.
class DocumentReader {
 public:
  // Holds a reference to the caller's document, which must outlive the reader, and may move texts
  // out of it, so a document is read once. The budget for alias expansion is 100 times the event
  // count: 40 events allow 4000 repeated ones.
  explicit DocumentReader(LoadedDocument& document)
      : events_(document.events),
        take_texts_(!document.has_aliases),
        budget_(std::max<std::size_t>(events_.size(), 1) * 100) {}

  Result<Library> library() {
    Library library;
    bool has_title = false, has_description = false, has_sentences = false;
    // The root node is at index 0, since a started document has one root node, if only an empty
    // scalar.
    auto fields = walk_struct(0, "", "struct Library",
                              [&](std::string_view key, std::size_t value, const std::string& path) -> Result<bool> {
                                if (key == "title") return assign(value, path, "title", has_title, library.title);
                                if (key == "description")
                                  return assign(value, path, "description", has_description, library.description);
                                if (key == "sentence_infos") {
                                  if (has_sentences) return std::unexpected(duplicate(path, key, value));
                                  has_sentences = true;
                                  auto infos = sentence_infos(value, join(path, key));
                                  if (!infos) return std::unexpected(infos.error());
                                  library.sentence_infos = std::move(*infos);
                                  return true;
                                }
                                return false;
                              });
    if (!fields) return std::unexpected(fields.error());
    // Fields are tested in the listed order, so an empty document reports "title" even though all
    // three are absent.
    if (auto missing = first_missing(
            {{"title", has_title}, {"description", has_description}, {"sentence_infos", has_sentences}})) {
      return std::unexpected(yaml_error("", "missing field `" + std::string(*missing) + "`", *fields));
    }
    return library;
  }

 private:
  using FieldVisitor = std::function<Result<bool>(std::string_view key, std::size_t value, const std::string& path)>;

  // Builds the path shown in errors, such as "sentence_infos[2].text"; at the root there is no
  // leading dot.
  static std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }

  static std::optional<std::string_view> first_missing(std::initializer_list<std::pair<std::string_view, bool>> seen) {
    for (auto& [name, present] : seen) {
      if (!present) return name;
    }
    return std::nullopt;
  }

  Error duplicate(const std::string& path, std::string_view key, std::size_t value) {
    // The position reported is that of the repeated field's value, not of its key.
    return yaml_error(path, "duplicate field `" + std::string(key) + "`", events_[value].at);
  }

  // Follows an alias to the node it names, counting the repeated work.
  Result<std::size_t> resolve(std::size_t i) {
    // A node that is not an alias costs nothing, so resolving an index that is already resolved is
    // harmless.
    if (events_[i].kind != Event::Kind::Alias) return i;
    std::size_t target = events_[i].link;
    std::size_t size = node_end(target) - target;
    // Charging the full size of the target on each visit bounds the work when a small document
    // names a large node many times. With 25 left, an alias to a 10-event node passes twice,
    // leaving 5, and fails the third time.
    if (size > budget_) return std::unexpected(yaml_error("", "repetition limit exceeded", events_[i].at));
    budget_ -= size;
    return target;
  }

  // One past the last event of the node at i.
  std::size_t node_end(std::size_t i) const {
    const Event& e = events_[i];
    bool collection = e.kind == Event::Kind::SequenceStart || e.kind == Event::Kind::MappingStart;
    // An alias counts as one event here, whatever the size of its target, because the target lies
    // elsewhere in the list.
    return collection ? e.link + 1 : i + 1;
  }

  // Tells a value left out altogether from a quoted '' or a tagged empty scalar, which do not
  // stand for an empty collection.
  static bool is_empty_plain(const Event& e) {
    return e.kind == Event::Kind::Scalar && e.plain && !e.tagged && e.value.empty();
  }

  Error invalid_type(const std::string& path, const Event& e, std::string_view expected) {
    return yaml_error(path, "invalid type: " + describe(e) + ", expected " + std::string(expected), e.at);
  }

  // Visits the key/value pairs of a mapping (an empty plain value counts as an
  // empty mapping). visit returns whether it knew the key; unknown keys are
  // skipped. Returns the mapping's position, where missing fields are reported.
  Result<Position> walk_struct(std::size_t at, const std::string& path, std::string_view shape,
                               const FieldVisitor& visit) {
    auto node = resolve(at);
    if (!node) return std::unexpected(node.error());
    const Event& start = events_[*node];
    // No key is visited, so the caller's seen flags stay false and its own check reports the first
    // required field.
    if (is_empty_plain(start)) return start.at;
    if (start.kind != Event::Kind::MappingStart) return std::unexpected(invalid_type(path, start, shape));
    std::size_t i = *node + 1;
    while (events_[i].kind != Event::Kind::MappingEnd) {
      // A key may itself be an alias; its text comes from the target, but the walk goes on from i.
      auto key_node = resolve(i);
      if (!key_node) return std::unexpected(key_node.error());
      const Event& key = events_[*key_node];
      if (key.kind != Event::Kind::Scalar) return std::unexpected(invalid_type(path, key, "field identifier"));
      std::size_t value = node_end(i);
      auto known = visit(key.value, value, path);
      if (!known) return std::unexpected(known.error());
      // Steps over the value whether or not the visitor read it. The contents of an unknown key
      // are therefore neither type-checked nor charged to the alias budget.
      i = node_end(value);
    }
    return start.at;
  }

  // Takes the text of a scalar as written, whatever its spelling: a bare 42 gives "42" and a bare
  // null gives "null". Sequences and mappings are refused.
  Result<std::string> text(std::size_t at, const std::string& path) {
    auto node = resolve(at);
    if (!node) return std::unexpected(node.error());
    Event& e = events_[*node];
    if (e.kind != Event::Kind::Scalar) return std::unexpected(invalid_type(path, e, "a string"));
    // With aliases in the document the same event may be read again, and a moved-out string would
    // then be empty, so it is copied instead.
    return take_texts_ ? std::move(e.value) : e.value;
  }

  Result<std::optional<std::string>> optional_text(std::size_t at, const std::string& path) {
    auto node = resolve(at);
    if (!node) return std::unexpected(node.error());
    const Event& e = events_[*node];
    // Null needs a plain scalar with a null spelling, and a tag, if present, must be !!null. A
    // quoted 'null' or "!!str null" stays the text "null".
    if (e.kind == Event::Kind::Scalar && e.plain && (!e.tagged || e.null_tag) && is_null_spelling(e.value)) {
      return std::nullopt;
    }
    auto value = text(*node, path);
    if (!value) return std::unexpected(value.error());
    return std::optional<std::string>(std::move(*value));
  }

  // Reads a required text once. seen serves both to refuse a second occurrence and, later, to let
  // the caller find missing fields.
  Result<bool> assign(std::size_t value, const std::string& path, std::string_view key, bool& seen, std::string& out) {
    if (seen) return std::unexpected(duplicate(path, key, value));
    seen = true;
    auto v = text(value, join(path, key));
    if (!v) return std::unexpected(v.error());
    out = std::move(*v);
    return true;
  }

  Result<bool> assign_optional(std::size_t value, const std::string& path, std::string_view key, bool& seen,
                               std::optional<std::string>& out) {
    if (seen) return std::unexpected(duplicate(path, key, value));
    seen = true;
    auto v = optional_text(value, join(path, key));
    if (!v) return std::unexpected(v.error());
    out = std::move(*v);
    return true;
  }

  Result<std::vector<SentenceInfo>> sentence_infos(std::size_t at, const std::string& path) {
    auto node = resolve(at);
    if (!node) return std::unexpected(node.error());
    const Event& start = events_[*node];
    std::vector<SentenceInfo> infos;
    if (is_empty_plain(start)) return infos;
    if (start.kind != Event::Kind::SequenceStart) return std::unexpected(invalid_type(path, start, "a sequence"));
    // node_end moves from item to item, so nested collections are passed over as one item.
    for (std::size_t i = *node + 1; events_[i].kind != Event::Kind::SequenceEnd; i = node_end(i)) {
      // infos.size() is the zero-based index of the item being read, so errors in the third
      // sentence start with "sentence_infos[2]".
      auto info = sentence_info(i, path + "[" + std::to_string(infos.size()) + "]");
      if (!info) return std::unexpected(info.error());
      infos.push_back(std::move(*info));
    }
    return infos;
  }

  Result<SentenceInfo> sentence_info(std::size_t at, const std::string& path) {
    SentenceInfo info;
    bool has_id = false, has_text = false, has_translation = false, has_audio_path = false;
    auto fields = walk_struct(at, path, "struct SentenceInfo",
                              [&](std::string_view key, std::size_t value, const std::string& p) -> Result<bool> {
                                if (key == "id") return assign_optional(value, p, key, has_id, info.id);
                                if (key == "text") return assign(value, p, key, has_text, info.text);
                                if (key == "translation")
                                  return assign(value, p, key, has_translation, info.translation);
                                if (key == "audio_path") {
                                  return assign_optional(value, p, key, has_audio_path, info.audio_path);
                                }
                                return false;
                              });
    if (!fields) return std::unexpected(fields.error());
    // id and audio_path are optional and not checked here; their flags serve only to detect
    // duplicates.
    if (auto missing = first_missing({{"text", has_text}, {"translation", has_translation}})) {
      return std::unexpected(yaml_error(path, "missing field `" + std::string(*missing) + "`", *fields));
    }
    return info;
  }

  std::vector<Event>& events_;
  bool take_texts_;  // texts may be moved out: nothing reads an event twice
  std::size_t budget_;
};

// --- writing

class Emitter {
 public:
  Emitter() { ok_ = yaml_emitter_initialize(&emitter_) != 0; }
  ~Emitter() {
    if (ok_) yaml_emitter_delete(&emitter_);
  }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;
  bool ok() const { return ok_; }
  yaml_emitter_t* get() { return &emitter_; }

 private:
  yaml_emitter_t emitter_{};
  bool ok_ = false;
};

// Output callback for libyaml; data is the std::string given to yaml_emitter_set_output, and
// returning 1 reports success.
int append_output(void* data, unsigned char* buffer, std::size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

// Texts that a YAML reader could take for something other than a string are quoted.
bool needs_quotes(std::string_view v) {
  // The first four tests are the ones the reader uses, so a text "null" in an optional field comes
  // back as text. The words after them are booleans in YAML 1.1, which other readers may follow.
  return is_null_spelling(v) || is_bool_spelling(v) || is_integer_spelling(v) || is_float_spelling(v) || v == "yes" ||
         v == "no" || v == "Yes" || v == "No" || v == "YES" || v == "NO" || v == "on" || v == "off" || v == "On" ||
         v == "Off" || v == "ON" || v == "OFF" || v == "y" || v == "n" || v == "Y" || v == "N";
}

// Feeds events to libyaml and remembers the first failure, so callers can issue the whole sequence
// and check failed() once at the end. Starts and ends must be paired, and inside a mapping each
// key is followed by its value.
class YamlWriter {
 public:
  explicit YamlWriter(std::string& out) {
    if (!emitter_.ok()) {
      failed_ = true;
      return;
    }
    // The emitter keeps the address of out, which must therefore outlive this writer.
    yaml_emitter_set_output(emitter_.get(), &append_output, &out);
    // Writes non-ASCII characters as they are instead of as escapes.
    yaml_emitter_set_unicode(emitter_.get(), 1);
    // A negative width turns off line folding, so long sentences stay on one line.
    yaml_emitter_set_width(emitter_.get(), -1);
    yaml_emitter_set_indent(emitter_.get(), 2);
  }

  void stream_start() {
    yaml_event_t e;
    if (!yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING)) return fail();
    emit(e);
  }
  void stream_end() {
    yaml_event_t e;
    if (!yaml_stream_end_event_initialize(&e)) return fail();
    emit(e);
  }
  void document_start() {
    yaml_event_t e;
    // The last argument makes the start implicit, so no "---" line is written.
    if (!yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1)) return fail();
    emit(e);
  }
  void document_end() {
    yaml_event_t e;
    if (!yaml_document_end_event_initialize(&e, 1)) return fail();
    emit(e);
  }
  void mapping_start() {
    yaml_event_t e;
    if (!yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE)) return fail();
    emit(e);
  }
  void mapping_end() {
    yaml_event_t e;
    if (!yaml_mapping_end_event_initialize(&e)) return fail();
    emit(e);
  }
  void sequence_start() {
    yaml_event_t e;
    if (!yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE)) return fail();
    emit(e);
  }
  void sequence_end() {
    yaml_event_t e;
    if (!yaml_sequence_end_event_initialize(&e)) return fail();
    emit(e);
  }
  void scalar(std::string_view value, yaml_scalar_style_t style) {
    // libyaml takes the length as an int, and a larger size would not survive the cast below.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return fail();
    yaml_event_t e;
    if (!yaml_scalar_event_initialize(&e, nullptr, nullptr,
                                      reinterpret_cast<yaml_char_t*>(const_cast<char*>(value.data())),
                                      static_cast<int>(value.size()), 1, 1, style)) {
      return fail();
    }
    emit(e);
  }
  void key(std::string_view name) { scalar(name, YAML_PLAIN_SCALAR_STYLE); }
  void text(std::string_view value) {
    // With the ANY style libyaml chooses a form that can hold the text; single quotes are forced
    // where a plain form would read as another type.
    scalar(value, needs_quotes(value) ? YAML_SINGLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE);
  }
  void optional_text(const std::optional<std::string>& value) {
    if (value) {
      text(*value);
    } else {
      // Goes around text(), which would quote the word and turn the absent value into the string
      // "null".
      scalar("null", YAML_PLAIN_SCALAR_STYLE);
    }
  }

  bool failed() const { return failed_; }
  // A failure outside the emitter, such as an oversized text, leaves no libyaml problem, so a
  // general message stands in.
  std::string problem() {
    return emitter_.ok() && emitter_.get()->problem ? emitter_.get()->problem : "cannot write YAML";
  }

 private:
  void fail() { failed_ = true; }
  // The emitter takes ownership of the event, also when it fails.
  void emit(yaml_event_t& e) {
    // After a failure later events are freed without being emitted, which keeps the first problem
    // and leaks nothing.
    if (failed_) {
      yaml_event_delete(&e);
      return;
    }
    if (!yaml_emitter_emit(emitter_.get(), &e)) failed_ = true;
  }

  Emitter emitter_;
  bool failed_ = false;
};

}  // namespace

// Syntax errors anywhere in the text are found before the schema is looked at, because the whole
// event list is built first.
Result<Library> parse_library(std::string_view text) {
  auto document = load_events(text);
  if (!document) return std::unexpected(document.error());
  return DocumentReader(*document).library();
}

// Writes the fields in a fixed order, with id and audio_path present even when they are null, so
// parse_library finds each field it requires.
Result<std::string> library_to_yaml(const Library& library) {
  std::string out;
  YamlWriter w(out);
  w.stream_start();
  w.document_start();
  w.mapping_start();
  w.key("title");
  w.text(library.title);
  w.key("description");
  w.text(library.description);
  w.key("sentence_infos");
  w.sequence_start();
  for (const SentenceInfo& info : library.sentence_infos) {
    w.mapping_start();
    w.key("id");
    w.optional_text(info.id);
    w.key("text");
    w.text(info.text);
    w.key("translation");
    w.text(info.translation);
    w.key("audio_path");
    w.optional_text(info.audio_path);
    w.mapping_end();
  }
  w.sequence_end();
  w.mapping_end();
  w.document_end();
  // Ending the stream flushes what the emitter still buffers into out, so the result is checked
  // and returned after it.
  w.stream_end();
  if (w.failed()) return std::unexpected(yaml_error("", w.problem(), std::nullopt));
  return out;
}

}  // namespace quillora
