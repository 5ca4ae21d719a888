#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/ArrayView.h"

// The instrument framework's sample loaders, with the loader shape of the
// sample library's format registry; the product registers them when it
// builds its engine:
//
//   DSP::Sample::RegisterFormat(Plexa::kMP3, &Plexa::Engine::LoadMP3);

namespace Plexa {

inline constexpr Vantor::WStringView kMP3{L"mp3", 3};
inline constexpr Vantor::WStringView kREX{L"rex", 3};
inline constexpr Vantor::WStringView kRX2{L"rx2", 3};

}  // namespace Plexa

namespace Plexa::Engine {

/// Decodes an MP3 file (what remains of stream, at most 32 MiB) into a
/// two-channel sample at the file's rate, mono files on both channels: every
/// frame decoded whole, the encoder's delay and padding included. Reads the
/// whole stream in one go; a larger stream is not read and the sample is left
/// alone. False when nothing could be decoded.
bool LoadMP3(Vantor::File::InStream& stream, DSP::Sample& sample);

}  // namespace Plexa::Engine
