#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"

#include <cstdint>

// The modulation matrix of an instrument in three parts: the Map of what can
// modulate what (this file), the Component holding one group's connections
// (MatrixComponent.h) and the Processor that runs them on voice-block memory
// (MatrixProcessor.h).
//
// Voice-block memory is the caller's, 16-byte aligned, four voices (lanes)
// wide: each source and destination owns four floats at its byte offset, lane
// i at offset + 4i. The matrix reads sources and writes destinations there and
// touches nothing else.

namespace Nodal::Matrix {

/// Something that modulates: its four lane values live at offset.
struct Source {
  Vantor::Key32 key;
  Vantor::WString name;
  /// Changes during a note (controllers, envelopes, LFOs); false for values
  /// fixed at note start (velocity, note, random draws).
  bool varying = false;
  /// In -1..1; false for 0..1.
  bool bipolar = false;
  std::uint32_t offset = 0;
};

/// Something modulated: its four lane values live at offset.
struct Dest {
  Vantor::Key32 key;
  Vantor::WString name;
  /// Follows varying sources on every step; false for what is read only at
  /// note start (sample start, envelope times).
  bool varying = false;
  /// Neutral 1 and connections multiply; false: neutral 0 and connections add.
  bool scaling = false;
  /// The largest amount magnitude a connection may have; 1 for scaling ones.
  float range = 1.0f;
  std::uint32_t offset = 0;
};

/// The sources and destinations of one instrument, registered once when its
/// class data is built and read-only afterwards (so shared freely, also with
/// the audio thread). Lookups by key take the first registered match and
/// fall back to the "None" source and destination, never failing.
class Map : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Map, Vantor::Object, "Nodal::Matrix::Map")
 public:
  /// Offsets are multiples of 16: the processor handles four lanes as one vector.
  static constexpr std::uint32_t kAlignment = 16;

  /// Empty, with its two "None" entries (key 5381, offset 0, additive, range 1).
  Map();

  void RegisterSource(Vantor::Key32 key, Vantor::WStringView name, bool varying, bool bipolar, std::uint32_t offset);
  /// An additive destination whose amounts are limited to -range..range.
  void RegisterDest(Vantor::Key32 key, Vantor::WStringView name, bool varying, float range, std::uint32_t offset);
  /// A scaling destination (range 1).
  void RegisterDest(Vantor::Key32 key, Vantor::WStringView name, bool varying, std::uint32_t offset);

  unsigned int GetNumSource() const noexcept { return mSources.GetSize(); }
  const Source& GetSource(unsigned int index) const noexcept { return mSources[index]; }
  /// The first source of key, else the "None" source.
  const Source& GetSourceByID(Vantor::Key32 key) const noexcept;
  /// The index of the first source of key, or -1.
  int FindSource(Vantor::Key32 key) const noexcept;

  unsigned int GetNumDest() const noexcept { return mDests.GetSize(); }
  const Dest& GetDest(unsigned int index) const noexcept { return mDests[index]; }
  const Dest& GetDestByID(Vantor::Key32 key) const noexcept;
  int FindDest(Vantor::Key32 key) const noexcept;

 private:
  Vantor::Array<Source> mSources;
  Vantor::Array<Dest> mDests;
  Source mNoneSource;
  Dest mNoneDest;
};

}  // namespace Nodal::Matrix
