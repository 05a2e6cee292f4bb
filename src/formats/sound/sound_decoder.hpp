// Decoding of encoded clips held in memory, by content: WAV (PCM), FLAC,
// Ogg Vorbis and MP3, whatever the entry's name says.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/error.hpp"
#include "formats/sound/audio_clip.hpp"

namespace quillora {

// The clip streams from the bytes it keeps; frames are decoded as they are read.
// A Generic error when the bytes are in none of the four formats.
Result<std::unique_ptr<AudioClip>> decode_clip(std::vector<std::uint8_t> bytes);
// The same over bytes that other decoders may read too.
Result<std::unique_ptr<AudioClip>> decode_clip(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

}  // namespace quillora
