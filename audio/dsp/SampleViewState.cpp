/*
 * Writes and reads the view state field by field; both functions must keep the same order, since
 * the bytes carry no tags.
 */
#include "audio/dsp/SampleViewState.h"

#include <cmath>

namespace DSP {

void SampleViewState::Encode(Vantor::Data::Encoder& encoder) const {
  Vantor::Data::Encode(encoder, offset);
  Vantor::Data::Encode(encoder, range);
  Vantor::Data::Encode(encoder, mode);
}

bool SampleViewState::Decode(Vantor::Data::Decoder& decoder) {
  // Decoding into a local keeps this state untouched when a check fails.
  SampleViewState read;
  Vantor::Data::Decode(decoder, read.offset);
  Vantor::Data::Decode(decoder, read.range);
  Vantor::Data::Decode(decoder, read.mode);
  if (decoder.IsFailed() || !std::isfinite(read.offset) || !std::isfinite(read.range) || read.range < 0.0f)
    return false;
  *this = read;
  return true;
}

}  // namespace DSP
