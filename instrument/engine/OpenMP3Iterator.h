#pragma once

#include "instrument/engine/OpenMP3Frame.h"

namespace OpenMP3 {

class Library;

/// Walks the whole frames of a buffer of MPEG audio as it arrives from a
/// download: junk and ID3v2 tags are stepped over, and the walk stops at a
/// frame the buffer does not hold whole yet.
///
///   Iterator frames(library, bytes, size);
///   for (Frame frame; frames.GetNext(frame);) decoder.ProcessFrame(frame, planes);
///   keep the last frames.GetRemainder() bytes for the next buffer
class Iterator {
 public:
  Iterator(const Library& library, const unsigned char* bytes, unsigned int size) noexcept;

  /// Fills frame with the next whole frame; false when the buffer holds none.
  bool GetNext(Frame& frame) noexcept;
  /// The bytes at the end of the buffer from where the next frame may start:
  /// an incomplete frame or tag, or the last three bytes of junk, which may
  /// begin a header.
  unsigned int GetRemainder() const noexcept { return mSize - mPosition; }

 private:
  /// Steps over a whole ID3v2 tag at the position; false when one starts
  /// there and is not whole yet.
  bool SkipTag() noexcept;

  const unsigned char* mBytes;
  unsigned int mSize;
  unsigned int mPosition = 0;
};

}  // namespace OpenMP3
