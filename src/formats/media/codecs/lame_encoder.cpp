/*
 * Encodes mono float samples to a constant-bit-rate MP3 held in a string. The encoder is
 * configured, fed in chunks through one reused buffer, and flushed at the end; any negative LAME
 * result ends the work with an error and no partial output.
 */
#include "formats/media/codecs/codecs.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "base/handle.hpp"

namespace quillora::media_codecs {

namespace {

void close_lame(lame_global_flags* flags) { lame_close(flags); }
using LameHandle = handle<lame_global_flags*, close_lame>;

Failure lame_error(std::string_view what, int code) {
  return {"Other", "MP3 encoder: " + std::string(what) + " (" + std::to_string(code) + ")"};
}

}  // namespace

std::expected<std::string, Failure> encode_mp3_with_lame(std::span<const float> samples, int sample_rate, int kbps) {
  LameHandle lame(lame_init());
  if (!lame) return std::unexpected(lame_error("cannot start", 0));
  lame_set_num_channels(lame.get(), 1);
  lame_set_mode(lame.get(), MONO);
  lame_set_in_samplerate(lame.get(), sample_rate);
  // Set explicitly, or LAME could choose another output rate to suit the bit rate.
  lame_set_out_samplerate(lame.get(), sample_rate);
  lame_set_brate(lame.get(), kbps);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_quality(lame.get(), 5);
  // The tag would be a placeholder frame at the front, to be rewritten after encoding.
  lame_set_bWriteVbrTag(lame.get(), 0);
  if (int rc = lame_init_params(lame.get()); rc < 0) return std::unexpected(lame_error("bad settings", rc));

  std::string out;
  // With this chunk the buffer is 10240 + 7200 = 17440 bytes.
  constexpr int kChunk = 8192;
  // LAME's own bound on a buffer's output: 1.25 times the samples plus 7200 bytes.
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  for (std::size_t at = 0; at < samples.size(); at += kChunk) {
    const int n = static_cast<int>(std::min<std::size_t>(kChunk, samples.size() - at));
    // Zero bytes is a normal result: LAME holds samples back until it can complete a frame.
    int written = lame_encode_buffer_ieee_float(lame.get(), samples.data() + at, nullptr, n, buffer.data(),
                                                static_cast<int>(buffer.size()));
    if (written < 0) return std::unexpected(lame_error("cannot encode", written));
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
  }
  // Without the flush the samples still held would be missing from the clip's end.
  int written = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (written < 0) return std::unexpected(lame_error("cannot finish", written));
  out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
  return out;
}

}  // namespace quillora::media_codecs
