#pragma once

#include "framework/core/Key.h"

// The keys of a group's parameters, page by page, and of the sampler's
// modulation sources and destinations. They name the parameters in stored
// state, undo records and host assignments, and the matrix's connections,
// so they are fixed: the first of each page also keys its heading. Most are
// the key of a name; the few that are not (the Engine page's two, the sends,
// the amplitude hold) keep the keys older states were saved with.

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

/// Modulation sources.
inline constexpr Vantor::Key32 kSrcPB{0x005974D7u};
inline constexpr Vantor::Key32 kSrcCC1{"CC1"};
inline constexpr Vantor::Key32 kSrcVelocity{"Velocity"};
inline constexpr Vantor::Key32 kSrcAT{0x9CD4D173u};
inline constexpr Vantor::Key32 kSrcPoly1{0x0DE561BAu};
inline constexpr Vantor::Key32 kSrcPoly2{0x0DE561BBu};
inline constexpr Vantor::Key32 kSrcRandom1{0x7C8BE79Au};
inline constexpr Vantor::Key32 kSrcRandom2{0x7C8BE79Bu};
inline constexpr Vantor::Key32 kSrcXYZ[3] = {Vantor::Key32(0xDDE01943u), Vantor::Key32(0xDDE01944u),
                                             Vantor::Key32(0xDDE01945u)};
inline constexpr Vantor::Key32 kSrcModEnv[3] = {Vantor::Key32(0x7C84C8FFu), Vantor::Key32(0x7C84C900u),
                                                Vantor::Key32(0x7C84C901u)};
inline constexpr Vantor::Key32 kSrcLfo[3] = {Vantor::Key32(0x7C87F077u), Vantor::Key32(0x7C87F078u),
                                             Vantor::Key32(0x7C87F079u)};
inline constexpr Vantor::Key32 kSrcTable[3] = {Vantor::Key32(0xD2E3383Eu), Vantor::Key32(0xD2E3383Fu),
                                               Vantor::Key32(0xD2E33840u)};

/// Modulation destinations. Those that share a parameter's key ("Pitch",
/// "Pan", the envelopes' attacks and decays) modulate that parameter.
inline constexpr Vantor::Key32 kDstStart{"Start"};
inline constexpr Vantor::Key32 kDstLoop{"Loop"};
inline constexpr Vantor::Key32 kDstPitch = kMainParamIDs[0];
inline constexpr Vantor::Key32 kDstAmp{"Amp"};
inline constexpr Vantor::Key32 kDstPan = kMainParamIDs[3];
inline constexpr Vantor::Key32 kDstFX[8] = {Vantor::Key32("FX1-A"), Vantor::Key32("FX1-B"), Vantor::Key32("FX2-A"),
                                            Vantor::Key32("FX2-B"), Vantor::Key32("FX3-A"), Vantor::Key32("FX3-B"),
                                            Vantor::Key32("FX4-A"), Vantor::Key32("FX4-B")};
inline constexpr Vantor::Key32 kDstAmpEnvAtk = kAmpEnvParamIDs[0];
inline constexpr Vantor::Key32 kDstAmpEnvDcy = kAmpEnvParamIDs[2];
inline constexpr Vantor::Key32 kDstModEnvAtk[3] = {kModEnvParamIDs[0], kModEnvParamIDs[6], kModEnvParamIDs[12]};
inline constexpr Vantor::Key32 kDstModEnvDcy[3] = {kModEnvParamIDs[2], kModEnvParamIDs[8], kModEnvParamIDs[14]};
inline constexpr Vantor::Key32 kDstLfoAmp[3] = {Vantor::Key32(0x87045415u), Vantor::Key32(0x87045415u + 0x8C61u),
                                                Vantor::Key32(0x87045415u + 2 * 0x8C61u)};

}  // namespace Sampler
