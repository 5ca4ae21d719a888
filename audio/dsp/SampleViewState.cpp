#include "audio/dsp/SampleViewState.h"

#include <cmath>

namespace DSP {

void SampleViewState::Encode(Vantor::Encoder& encoder) const {
  Vantor::Encode(encoder, offset);
  Vantor::Encode(encoder, range);
  Vantor::Encode(encoder, mode);
}

bool SampleViewState::Decode(Vantor::Decoder& decoder) {
  SampleViewState read;
  Vantor::Decode(decoder, read.offset);
  Vantor::Decode(decoder, read.range);
  Vantor::Decode(decoder, read.mode);
  if (decoder.IsFailed() || !std::isfinite(read.offset) || !std::isfinite(read.range) || read.range < 0.0f)
    return false;
  *this = read;
  return true;
}

}  // namespace DSP
