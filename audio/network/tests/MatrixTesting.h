#pragma once

#include "audio/network/MatrixComponent.h"
#include "audio/network/MatrixMap.h"
#include "audio/network/MatrixProcessor.h"
#include "framework/core/Reference.h"

#include <array>
#include <cstdint>

namespace Nodal::Testing {

/// Voice-block memory of the test map: four lanes of each source and destination.
struct alignas(16) VoiceMemory {
  std::array<float, 4 * 8> cells{};

  /// Lane values of the cell at byte offset.
  float* At(std::uint32_t offset) noexcept { return cells.data() + offset / 4; }
  void Set(std::uint32_t offset, float a, float b, float c, float d) noexcept {
    float* cell = At(offset);
    cell[0] = a;
    cell[1] = b;
    cell[2] = c;
    cell[3] = d;
  }
};

/// A map of four sources and four destinations in VoiceMemory.
struct TestMatrix {
  enum Offset : std::uint32_t {
    kVelocity = 0,   ///< fixed, unipolar
    kLfo = 16,       ///< varying, bipolar
    kEnvelope = 32,  ///< varying, unipolar
    kRandom = 48,    ///< fixed, bipolar
    kAmp = 64,       ///< scaling, varying
    kPitch = 80,     ///< additive range 36, varying
    kStart = 96,     ///< additive range 1, read at note start only
    kCutoff = 112,   ///< scaling, varying
  };
  static constexpr Vantor::Key32 kVelocityKey{"Velocity"};
  static constexpr Vantor::Key32 kLfoKey{"LFO"};
  static constexpr Vantor::Key32 kEnvelopeKey{"Envelope"};
  static constexpr Vantor::Key32 kRandomKey{"Random"};
  static constexpr Vantor::Key32 kAmpKey{"Amp"};
  static constexpr Vantor::Key32 kPitchKey{"Pitch"};
  static constexpr Vantor::Key32 kStartKey{"Start"};
  static constexpr Vantor::Key32 kCutoffKey{"Cutoff"};

  TestMatrix() {
    map->RegisterSource(kVelocityKey, L"Velocity", false, false, kVelocity);
    map->RegisterSource(kLfoKey, L"LFO", true, true, kLfo);
    map->RegisterSource(kEnvelopeKey, L"Envelope", true, false, kEnvelope);
    map->RegisterSource(kRandomKey, L"Random", false, true, kRandom);
    map->RegisterDest(kAmpKey, L"Amp", true, kAmp);
    map->RegisterDest(kPitchKey, L"Pitch", true, 36.0f, kPitch);
    map->RegisterDest(kStartKey, L"Start", false, 1.0f, kStart);
    map->RegisterDest(kCutoffKey, L"Cutoff", true, kCutoff);
  }

  static Matrix::Connection Route(Vantor::Key32 source, Vantor::Key32 destination, float amount,
                                  bool enabled = true) {
    return Matrix::Connection{enabled, source, destination, amount};
  }

  Vantor::Reference<Matrix::Map> map{new (Vantor::Heap{}) Matrix::Map()};
};

}  // namespace Nodal::Testing
