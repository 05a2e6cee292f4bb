/*
 * Turns library documents into JSON for the interface and reads them from disk, and carries a
 * built-in sample. A file passes a size cap and a UTF-8 check before parse_library sees it, and
 * the first failure is returned as it is. The sample takes the same parser and is then written out
 * through library_to_yaml.
 */
#include "domain/library/library.hpp"

#include "base/files.hpp"
#include "base/utf8.hpp"
#include "formats/zip/zip_archive.hpp"

namespace quillora {

namespace {

// Keeps an absent value apart from an empty one: nothing becomes null, while a present empty text
// stays "".
Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

constexpr std::string_view kSampleLibrary = R"(title: サンプルライブラリ
description:
sentence_infos:
  - id: s001
    text: Thank you for downloading this app called Quillora.
    translation: この Quillora というアプリをダウンロードしていただきありがとうございます。
  - id: s002
    text: You can download more sample libraries for free from our official website.
    translation: 公式サイトから無料でサンプルライブラリをダウンロードすることができます。
  - id: s003
    text: You can also create your library for your own use.
    translation: 自分で専用のライブラリを作成することもできます。
  - id: s004
    text: If you have any questions or suggestions, feel free to contact me.
    translation: 何か質問や提案があれば、気軽に私に連絡してください。
  - id: s005
    text: I hope this application will help you improve your English skill.
    translation: このアプリケーションがあなたの英語力向上に役立つことを願っています。
)";

}  // namespace

Json SentenceInfo::to_json() const {
  Json out = Json::object();
  out["id"] = optional_json(id);
  out["text"] = text;
  out["translation"] = translation;
  out["audio_path"] = optional_json(audio_path);
  return out;
}

Json Library::to_json() const {
  Json infos = Json::array();
  for (const SentenceInfo& info : sentence_infos) infos.push_back(info.to_json());
  Json out = Json::object();
  out["title"] = title;
  out["description"] = description;
  out["sentence_infos"] = std::move(infos);
  return out;
}

Result<Library> read_library_file(const std::filesystem::path& path) {
  // Capped like a document inside a ZIP library, so that a huge file is a
  // warning of the scan instead of an allocation failure.
  auto text = read_whole_file(path, kMaxZipEntrySize);
  if (!text) return std::unexpected(text.error());
  // Checked here because parse_library expects UTF-8 text; the failure counts as an Io error, not
  // a Yaml one.
  if (!is_valid_utf8(*text)) {
    return std::unexpected(Error::io_custom("InvalidData", "stream did not contain valid UTF-8"));
  }
  return parse_library(*text);
}

std::string_view sample_library_text() { return kSampleLibrary; }

Result<> write_sample_library(const std::filesystem::path& dir) {
  // The sample is parsed and written out again instead of copied, so the file gets the writer's
  // layout with all four keys per sentence, although the constant has no audio_path. An error in
  // either step returns before the disk is touched.
  auto library = parse_library(kSampleLibrary);
  if (!library) return std::unexpected(library.error());
  auto text = library_to_yaml(*library);
  if (!text) return std::unexpected(text.error());
  return write_whole_file(dir / kSampleLibraryFileName, *text);
}

}  // namespace quillora
