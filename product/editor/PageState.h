#pragma once

#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

#include <cstdint>

// The slice editor page's own state, kept in the engine module's property
// set as a byte array under kKey, so that it is saved, restored and undone
// with the module. No version field.
//
//   bytes  content
//   -----  -------------------------------------------------------------
//   0-8    the waveform's view (DSP::SampleDisplay::Encode: offset and
//          range as 32-bit floats, then the view-mode byte)
//   9      track flag: bit 0
//   10     edit target: 0 Trim, 1 Marker, 2 Loop
//
// Only a restore inside an ordinary transaction (context 1) brings the
// track flag and the target back: opening a preset (0) or stepping through
// the history (2) shows the stored view and keeps what the user chose.

namespace Kerf::Editor {

struct PageState {
  static constexpr Vantor::Key32 kKey{0x6D2F1FA2u};
  static constexpr unsigned int kSize = 11;
  /// The decode context whose state brings back flag and target.
  static constexpr unsigned int kTakeChoices = 1;

  enum Target : std::uint8_t { kTrim = 0, kMarker = 1, kLoop = 2, kTargets };

  bool track = false;
  std::uint8_t target = kMarker;

  /// The bytes of this state with view's.
  Vantor::Array<unsigned char> Encode(const DSP::SampleDisplay& view) const;
  /// Gives view the stored view, then in context kTakeChoices takes flag
  /// and target: only from a whole state, and a target beyond Loop keeps
  /// the current one.
  void Decode(Vantor::ArrayViewOfType<const unsigned char> bytes, DSP::SampleDisplay& view, unsigned int context);
};

}  // namespace Kerf::Editor
