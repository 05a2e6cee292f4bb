/*
 * Decodes a file's audio with FFmpeg into mono float samples. Opening builds a State step by step:
 * container, best audio stream, decoder, resampler; the reader then owns it. Each read pulls
 * frames from the decoder, feeds it packets when it asks for more, and passes the frames through
 * the resampler into the caller's vector. A seek lands at or before the wanted time and leaves a
 * note in State, from which the next read works out how many samples to drop. The three done flags
 * carry the end of the stream from packets to decoder to resampler.
 */
#include "formats/media/codecs/codecs.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>

#include "base/handle.hpp"

namespace quillora::media_codecs {

namespace {

// FFmpeg's release functions take the address of a pointer in order to null it; these wrappers
// take the pointer by value, as the handle types below need.
void close_input(AVFormatContext* context) { avformat_close_input(&context); }
void free_codec(AVCodecContext* context) { avcodec_free_context(&context); }
void free_resampler(SwrContext* context) { swr_free(&context); }
void free_packet(AVPacket* packet) { av_packet_free(&packet); }
void free_frame(AVFrame* frame) { av_frame_free(&frame); }

using FormatHandle = handle<AVFormatContext*, close_input>;
using CodecHandle = handle<AVCodecContext*, free_codec>;
using ResamplerHandle = handle<SwrContext*, free_resampler>;
using PacketHandle = handle<AVPacket*, free_packet>;
using FrameHandle = handle<AVFrame*, free_frame>;

std::string av_message(int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return text.data();
}

// The sample rates an MPEG audio layer III stream may have.
int mp3_rate(int source) {
  for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
    if (rate == source) return rate;
  }
  // A 96000 Hz source, for example, is resampled to 44100, while 22050 is kept.
  return 44100;
}

// What a reader keeps between calls. Members are destroyed in reverse order, so the decoder and
// resampler go before the container they were set up from.
struct State {
  FormatHandle format;
  CodecHandle codec;
  ResamplerHandle resampler;
  PacketHandle packet{av_packet_alloc()};
  FrameHandle frame{av_frame_alloc()};
  // Stays -1 until opening has chosen a stream; frame_ms uses it as an index, so it must be set
  // before any decoding.
  int stream = -1;
  int rate = 44100;
  bool input_done = false;    // no more packets
  bool decoder_done = false;  // the decoder has given its last frame
  bool flushed = false;       // the resampler has given what it held
  // After a seek: the time the output is to begin at, until the first frame
  // has told where decoding began, then the samples still to drop.
  std::optional<std::int64_t> start_at_ms;
  std::size_t samples_to_drop = 0;

  // Where a decoded frame begins, in ms from the stream's start, when it says.
  std::optional<std::int64_t> frame_ms(const AVFrame& decoded) const {
    const AVStream& chosen = *format.get()->streams[stream];
    std::int64_t pts = decoded.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return std::nullopt;
    // Streams need not start at zero. With a time base of 1/48000 and a start of 4800, a timestamp
    // of 52800 is 48000 units in, or 1000 ms.
    if (chosen.start_time != AV_NOPTS_VALUE) pts -= chosen.start_time;
    return av_rescale_q(pts, chosen.time_base, AVRational{1, 1000});
  }
};

class FfmpegReader final : public Reader {
 public:
  explicit FfmpegReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
  int sample_rate() const override { return state_->rate; }
  std::optional<std::int64_t> duration_ms() const override;
  std::optional<Failure> seek_to_ms(std::int64_t ms) override;
  std::expected<bool, Failure> read(std::vector<float>& out, std::size_t wanted) override;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace

std::expected<std::unique_ptr<Reader>, MediaOpenError> open_ffmpeg_reader(const std::filesystem::path& path) {
  // Problems come back as values; FFmpeg's own log lines would only repeat them on standard error.
  av_log_set_level(AV_LOG_QUIET);
  // State owns each piece as soon as it exists, so every early return below releases what was made
  // so far.
  auto state = std::make_unique<State>();
  if (!state->packet || !state->frame)
    return std::unexpected(MediaOpenError{MediaOpenFailure::NotMedia, "out of memory"});
  AVFormatContext* format = nullptr;
  if (int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr); rc < 0) {
    return std::unexpected(MediaOpenError{MediaOpenFailure::NotMedia, av_message(rc)});
  }
  // Handed over only after success: a failed avformat_open_input frees the context itself.
  state->format.reset(format);
  if (int rc = avformat_find_stream_info(format, nullptr); rc < 0) {
    return std::unexpected(MediaOpenError{MediaOpenFailure::NotMedia, av_message(rc)});
  }
  const AVCodec* decoder = nullptr;
  int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  // A file without audio is told apart from one whose audio has no usable decoder, which the next
  // check reports.
  if (stream == AVERROR_STREAM_NOT_FOUND)
    return std::unexpected(MediaOpenError{MediaOpenFailure::NoAudio, av_message(stream)});
  if (stream < 0 || !decoder) return std::unexpected(MediaOpenError{MediaOpenFailure::NoDecoder, av_message(stream)});
  state->stream = stream;
  // Only the chosen stream's packets are read; a video stream is never decoded.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
  }

  state->codec.reset(avcodec_alloc_context3(decoder));
  if (!state->codec) return std::unexpected(MediaOpenError{MediaOpenFailure::NoDecoder, "out of memory"});
  AVCodecContext* codec = state->codec.get();
  if (int rc = avcodec_parameters_to_context(codec, format->streams[stream]->codecpar); rc < 0) {
    return std::unexpected(MediaOpenError{MediaOpenFailure::NoDecoder, av_message(rc)});
  }
  if (int rc = avcodec_open2(codec, decoder, nullptr); rc < 0) {
    return std::unexpected(MediaOpenError{MediaOpenFailure::NoDecoder, av_message(rc)});
  }
  // Some streams give a channel count but no layout, and the resampler needs one to mix down. The
  // default for the count is taken, such as stereo for two.
  if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&codec->ch_layout, std::max(codec->ch_layout.nb_channels, 1));
  }
  state->rate = mp3_rate(codec->sample_rate);

  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* resampler = nullptr;
  // Set up after avcodec_open2, because the decoder settles its sample format there. The output is
  // packed mono float, so a single destination pointer is enough when converting.
  if (int rc = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, state->rate, &codec->ch_layout,
                                   codec->sample_fmt, codec->sample_rate, 0, nullptr);
      rc < 0) {
    return std::unexpected(MediaOpenError{MediaOpenFailure::NoDecoder, av_message(rc)});
  }
  state->resampler.reset(resampler);
  if (int rc = swr_init(resampler); rc < 0)
    return std::unexpected(MediaOpenError{MediaOpenFailure::NoDecoder, av_message(rc)});
  return std::make_unique<FfmpegReader>(std::move(state));
}

std::optional<std::int64_t> FfmpegReader::duration_ms() const {
  // An unknown duration is AV_NOPTS_VALUE, which is negative and so is caught here too.
  if (state_->format.get()->duration <= 0) return std::nullopt;
  // FFmpeg counts this duration in microseconds: 2500000 gives 2500 ms.
  return state_->format.get()->duration / (AV_TIME_BASE / 1000);
}

std::optional<Failure> FfmpegReader::seek_to_ms(std::int64_t ms) {
  State& s = *state_;
  const AVStream& chosen = *s.format.get()->streams[s.stream];
  // The reverse of frame_ms: milliseconds become stream units and the stream's own start is added
  // back. Negative times count as 0.
  std::int64_t target = av_rescale_q(std::max<std::int64_t>(ms, 0), AVRational{1, 1000}, chosen.time_base);
  if (chosen.start_time != AV_NOPTS_VALUE) target += chosen.start_time;
  // A failure returns before the decoder, the resampler or the flags are touched.
  if (int rc = av_seek_frame(s.format.get(), s.stream, target, AVSEEK_FLAG_BACKWARD); rc < 0) {
    return Failure{"Unsupported", av_message(rc)};
  }
  // Nothing decoded before the seek may come out after it.
  avcodec_flush_buffers(s.codec.get());
  // Closing discards the samples the resampler holds but keeps its settings; it must be
  // initialised again before it can convert.
  swr_close(s.resampler.get());
  if (int rc = swr_init(s.resampler.get()); rc < 0) return Failure{"Other", av_message(rc)};
  // Cleared so that reading can go on after a seek made at the end of the stream.
  s.input_done = s.decoder_done = s.flushed = false;
  s.start_at_ms = std::max<std::int64_t>(ms, 0);
  s.samples_to_drop = 0;
  return std::nullopt;
}

// Whole frames are appended, so out may grow by more than wanted; what it held before is kept. The
// last samples can arrive together with false, so a caller must use out in that case as well.
std::expected<bool, Failure> FfmpegReader::read(std::vector<float>& out, std::size_t wanted) {
  State& s = *state_;
  const std::size_t target = out.size() + wanted;
  // Appends one frame's converted samples to out; a null frame drains what the resampler still
  // holds.
  auto convert = [&](const AVFrame* frame) -> std::optional<Failure> {
    const int in_samples = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples held from earlier frames; out is grown to it and then
    // cut back to what was really written.
    const int capacity = swr_get_out_samples(s.resampler.get(), in_samples);
    if (capacity < 0) return Failure{"InvalidData", av_message(capacity)};
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(capacity));
    auto* destination = reinterpret_cast<uint8_t*>(out.data() + before);
    int converted = swr_convert(s.resampler.get(), &destination, capacity,
                                frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in_samples);
    if (converted < 0) {
      out.resize(before);
      return Failure{"InvalidData", av_message(converted)};
    }
    out.resize(before + static_cast<std::size_t>(converted));
    // The first frame after a seek tells how far before the wanted time decoding began.
    if (frame && s.start_at_ms) {
      if (auto begins = s.frame_ms(*frame)) {
        // Wanted 5000 ms, decoding began at 4900 ms, rate 44100: 100 * 44100 / 1000 = 4410 samples
        // to drop. A frame that begins later than wanted drops none.
        s.samples_to_drop =
            static_cast<std::size_t>(std::max<std::int64_t>(*s.start_at_ms - *begins, 0) * s.rate / 1000);
      }
      // Cleared even when the frame has no timestamp; nothing is dropped then.
      s.start_at_ms.reset();
    }
    // The drop can span several frames: 4410 over pieces of 1152 takes three whole pieces and 954
    // samples of the fourth.
    const std::size_t dropped = std::min(s.samples_to_drop, out.size() - before);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(before),
              out.begin() + static_cast<std::ptrdiff_t>(before + dropped));
    s.samples_to_drop -= dropped;
    return std::nullopt;
  };

  while (out.size() < target) {
    if (s.decoder_done) {
      if (!s.flushed) {
        // Set before draining, so that later reads return false at once.
        s.flushed = true;
        if (auto failure = convert(nullptr)) return std::unexpected(*failure);
      }
      return false;
    }
    // The decoder is asked first and fed only when it answers EAGAIN, as one packet may yield
    // several frames.
    int rc = avcodec_receive_frame(s.codec.get(), s.frame.get());
    if (rc == 0) {
      auto failure = convert(s.frame.get());
      av_frame_unref(s.frame.get());
      if (failure) return std::unexpected(*failure);
      continue;
    }
    if (rc == AVERROR_EOF) {
      s.decoder_done = true;
      continue;
    }
    if (rc != AVERROR(EAGAIN)) return std::unexpected(Failure{"InvalidData", av_message(rc)});
    // The decoder wants more input.
    if (s.input_done) {
      avcodec_send_packet(s.codec.get(), nullptr);
      continue;
    }
    rc = av_read_frame(s.format.get(), s.packet.get());
    if (rc == AVERROR_EOF) {
      s.input_done = true;
      // A null packet tells the decoder that input has ended; it gives out its delayed frames and
      // then reports AVERROR_EOF.
      avcodec_send_packet(s.codec.get(), nullptr);
      continue;
    }
    if (rc < 0) return std::unexpected(Failure{"Other", av_message(rc)});
    // Packets of other streams may still turn up despite the discard setting; they are released
    // unread.
    if (s.packet.get()->stream_index == s.stream) {
      int sent = avcodec_send_packet(s.codec.get(), s.packet.get());
      // Invalid data costs only this packet, and the loop goes on with the next one.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        av_packet_unref(s.packet.get());
        return std::unexpected(Failure{"InvalidData", av_message(sent)});
      }
    }
    av_packet_unref(s.packet.get());
  }
  return true;
}

}  // namespace quillora::media_codecs
