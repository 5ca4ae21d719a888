/*
 * Defines the envelope's fall rate, time scale and silence threshold, constant-initialised so they
 * are ready before any code runs.
 */
#include "audio/dsp/EnvelopeAHDSR.h"

#include <bit>

namespace DSP::Detail {

namespace {
constexpr float kFloor = std::bit_cast<float>(0x3A830FAAu);
}  // namespace

// ln 0.05 in single precision times log2 e.
constinit const float EnvelopeAHDSRParametersConstants::st_ms2mult = OtherConstants::kLog2_mult * -2.9957323f;
// Scales t^4 to milliseconds: t = 0.5 gives 0.0625 x 10000 = 625 ms.
alignas(16) constinit const Vantor::Vec::TypeV4 Constants::f_tenthousand = {10000.0f, 10000.0f, 10000.0f, 10000.0f};
alignas(16) constinit const Vantor::Vec::TypeV4 EnvelopeAHDSRConstants::st_floor = {kFloor, kFloor, kFloor, kFloor};

}  // namespace DSP::Detail
