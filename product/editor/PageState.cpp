#include "product/editor/PageState.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

namespace Kerf::Editor {

namespace {

constexpr unsigned int kTrackByte = 9;
constexpr unsigned int kTargetByte = 10;

}  // namespace

Vantor::Array<unsigned char> PageState::Encode(const DSP::SampleDisplay& view) const {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  view.Encode(encoder);
  const std::uint8_t choices[] = {static_cast<std::uint8_t>(track ? 1 : 0), target};
  encoder.Write(choices, sizeof choices);
  return bytes;
}

void PageState::Decode(Vantor::ArrayViewOfType<const unsigned char> bytes, DSP::SampleDisplay& view,
                       unsigned int context) {
  Vantor::Data::Decoder decoder(bytes);
  view.Decode(decoder);
  // Presets and sessions from elsewhere reach here: a short state has no
  // choices to read, and an unknown target would leave the page showing none.
  if (context != kTakeChoices || bytes.GetSize() != kSize) return;
  track = (bytes[kTrackByte] & 1u) != 0;
  if (bytes[kTargetByte] < kTargets) target = bytes[kTargetByte];
}

}  // namespace Kerf::Editor
