/*
 * Feeds whole frames one at a time to a libmpg123 handle and splits the interleaved float audio it
 * returns into two planes. The constructor fixes the output format and opens the feed; without an
 * open feed, ProcessFrame returns 0.
 */
#include "instrument/engine/OpenMP3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstddef>

namespace OpenMP3 {

namespace {

constexpr unsigned int kChannels = 2;

}  // namespace

Decoder::Decoder(const Library&) : mHandle(mpg123_new(nullptr, nullptr)) {
  if (!mHandle) return;
  mpg123_param(mHandle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  // Frames arrive whole, so none has to wait for the next one's header.
  mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0.0);
  // Clearing all formats first leaves stereo float as the only output at each rate, which
  // ProcessFrame's cast and stride rely on.
  mpg123_format_none(mHandle);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) mpg123_format(mHandle, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mOpen = mpg123_open_feed(mHandle) == MPG123_OK;
}

Decoder::~Decoder() {
  if (mHandle) mpg123_delete(mHandle);
}

unsigned int Decoder::ProcessFrame(const Frame& frame, Planes& output) {
  if (!mOpen || mpg123_feed(mHandle, frame.GetData(), frame.GetSize()) != MPG123_OK) return 0;
  off_t number = 0;
  unsigned char* audio = nullptr;
  std::size_t bytes = 0;
  int result = mpg123_decode_frame(mHandle, &number, &audio, &bytes);
  // The first frame announces the format and comes with the next call.
  if (result == MPG123_NEW_FORMAT) result = mpg123_decode_frame(mHandle, &number, &audio, &bytes);
  if (result != MPG123_OK || !audio) return 0;
  const auto* interleaved = reinterpret_cast<const float*>(audio);
  // A stereo pair of floats takes 8 bytes, so 9216 bytes give 1152 samples; the cap keeps the copy
  // inside the planes.
  const unsigned int samples =
      static_cast<unsigned int>(std::min<std::size_t>(bytes / (kChannels * sizeof(float)), Frame::kMaxSamples));
  for (unsigned int i = 0; i < samples; ++i) {
    output[0][i] = interleaved[kChannels * i];
    output[1][i] = interleaved[kChannels * i + 1];
  }
  return samples;
}

}  // namespace OpenMP3
