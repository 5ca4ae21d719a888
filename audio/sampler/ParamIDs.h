#pragma once

#include "framework/core/Key.h"

// The keys of a group's parameters, page by page. They name the parameters
// in stored state, undo records and host assignments, so they are fixed:
// the first of each page also keys its heading.

namespace Sampler {

/// Main page: pitch, reverse, gain, pan, send 1, send 2; then the Engine
/// page's two.
inline constexpr Vantor::Key32 kMainParamIDs[8] = {
    Vantor::Key32(0x0DE236DDu), Vantor::Key32(0xA010BCA1u), Vantor::Key32(0x7C85A904u), Vantor::Key32(0x0B881424u),
    Vantor::Key32(0x7C82B584u), Vantor::Key32(0x7C82B585u), Vantor::Key32(0x7CA1DD1Du), Vantor::Key32(0x7CA1DD3Eu)};
/// Attack, hold, decay, sustain, release, velocity.
inline constexpr Vantor::Key32 kAmpEnvParamIDs[6] = {
    Vantor::Key32(0x38455DCFu), Vantor::Key32(0x40F4D996u), Vantor::Key32(0x3845686Fu),
    Vantor::Key32(0x3845AA8Au), Vantor::Key32(0x3845A432u), Vantor::Key32(0x3845B536u)};
inline constexpr Vantor::Key32 kXyParamIDs[3] = {Vantor::Key32("X"), Vantor::Key32("Y"), Vantor::Key32("Z")};
/// Six per modulation envelope, envelope 1 first.
inline constexpr Vantor::Key32 kModEnvParamIDs[18] = {
    Vantor::Key32("MEnv1Atk"), Vantor::Key32("MEnv1Hld"), Vantor::Key32("MEnv1Dcy"), Vantor::Key32("MEnv1Sus"),
    Vantor::Key32("MEnv1Rel"), Vantor::Key32("MEnv1Vel"), Vantor::Key32("MEnv2Atk"), Vantor::Key32("MEnv2Hld"),
    Vantor::Key32("MEnv2Dcy"), Vantor::Key32("MEnv2Sus"), Vantor::Key32("MEnv2Rel"), Vantor::Key32("MEnv2Vel"),
    Vantor::Key32("MEnv3Atk"), Vantor::Key32("MEnv3Hld"), Vantor::Key32("MEnv3Dcy"), Vantor::Key32("MEnv3Sus"),
    Vantor::Key32("MEnv3Rel"), Vantor::Key32("MEnv3Vel")};
/// Shape, phase, speed, multiplier per LFO, LFO 1 first.
inline constexpr Vantor::Key32 kLfoParamIDs[12] = {
    Vantor::Key32("Lfo1Shp"), Vantor::Key32("Lfo1Phs"), Vantor::Key32("Lfo1Spd"), Vantor::Key32("Lfo1Mult"),
    Vantor::Key32("Lfo2Shp"), Vantor::Key32("Lfo2Phs"), Vantor::Key32("Lfo2Spd"), Vantor::Key32("Lfo2Mult"),
    Vantor::Key32("Lfo3Shp"), Vantor::Key32("Lfo3Phs"), Vantor::Key32("Lfo3Spd"), Vantor::Key32("Lfo3Mult")};
/// The heading of the voice-effect page.
inline constexpr Vantor::Key32 kFxPageID{0x7C84EEF5u};

}  // namespace Sampler
