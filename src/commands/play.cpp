#include "commands/play.hpp"

#include "domain/library/library_zip.hpp"
#include "domain/settings/playback_rate.hpp"

namespace quillora {

std::expected<PlayRequest, std::string> PlayRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct PlayRequest");
  auto library_path = reader.required<std::string>("library_path");
  auto sentence_id = reader.required<std::string>("sentence_id");
  auto rate = optional_playback_rate(reader);
  if (!rate) return std::unexpected(rate.error());
  return PlayRequest{std::move(library_path), std::move(sentence_id), *rate};
}

CommandResult<> play(AudioPlayer& player, CommandEnvConfig& config, const PlayRequest& req) {
  auto settings = config.config.lock();
  // An absolute library path replaces the root; a relative one is taken under it.
  std::filesystem::path archive = std::filesystem::path((*settings)->library_root_path()) / req.library_path;
  LibraryZip library(archive);
  auto content = library.get_content(req.sentence_id + ".mp3");
  if (!content) return std::unexpected(CommandError::generic("Failed to get content: " + content.error().debug()));
  if (!player.play_from_start(std::move(*content), req.playback_rate)) {
    return std::unexpected(CommandError::generic("Failed to play: the audio player has stopped"));
  }
  return Json::object();
}

}  // namespace quillora
