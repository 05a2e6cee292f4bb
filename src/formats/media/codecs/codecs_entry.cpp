#include "formats/media/codecs/codecs.hpp"

namespace {

const quillora::media_codecs::Codecs kCodecs{
    quillora::media_codecs::kVersion,
    &quillora::media_codecs::open_ffmpeg_reader,
    &quillora::media_codecs::encode_mp3_with_lame,
};

}  // namespace

// The module is built with hidden symbols; this is the one the loader looks up.
extern "C" __attribute__((visibility("default"))) const quillora::media_codecs::Codecs* quillora_media_codecs() {
  return &kCodecs;
}
