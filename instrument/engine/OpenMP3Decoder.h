#pragma once

#include "instrument/engine/OpenMP3Frame.h"

struct mpg123_handle_struct;

namespace OpenMP3 {

class Library;

/// Decodes the frames of one MP3 stream in order, each as soon as it is
/// whole (libmpg123's feed decoder without read-ahead). Layer III frames
/// borrow bits from the frames before them, so a decoder serves one stream
/// and gets every frame of it. Output is planar float, two planes, a mono
/// stream on both; every frame gives all of its samples (no gapless trim),
/// except the encoder's information frame, which gives none.
///
///   Decoder decoder(library);
///   float planes[2][Frame::kMaxSamples];
///   const unsigned int samples = decoder.ProcessFrame(frame, planes);
class Decoder {
 public:
  using Planes = float[2][Frame::kMaxSamples];

  explicit Decoder(const Library& library);
  ~Decoder();

  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  /// Decodes frame into output; the samples per channel written, 0 for a
  /// frame that gives no audio or cannot be decoded.
  unsigned int ProcessFrame(const Frame& frame, Planes& output);

 private:
  mpg123_handle_struct* mHandle;
  bool mOpen = false;
};

}  // namespace OpenMP3
