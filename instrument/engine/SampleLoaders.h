#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/ArrayView.h"

// The instrument framework's sample loaders, with the loader shape of the
// sample library's format registry; the product registers them when it
// builds its engine:
//
//   DSP::Sample::RegisterFormat(Plexa::kMP3, &Plexa::Engine::LoadMP3);
//
// The REX Shared Library lies in "<shared data>/Orvane/REX/64bit/REX Shared
// Library.so" (or the file KERF_REX_LIBRARY names); the first REX load binds
// it, ORV::Library keeps the binding. Only the main thread touches the shell
// library: a binding a worker made waits for the main thread's next REX load
// or DeliverGlobalNotifications (GlobalNotification.h) to be handed to it.

namespace Plexa {

inline constexpr Vantor::WStringView kMP3{L"mp3", 3};
inline constexpr Vantor::WStringView kREX{L"rex", 3};
inline constexpr Vantor::WStringView kRX2{L"rx2", 3};

}  // namespace Plexa

namespace Plexa::Engine {

/// Decodes an MP3 file (what remains of stream, at most 32 MiB) into a
/// two-channel sample at the file's rate, mono files on both channels: the
/// encoder's delay and padding that the file's first frame gives
/// (Detail::GaplessInfo) are left out, so an encoded loop keeps its length
/// and its beats; a file without them decodes every frame whole. Reads the
/// whole stream in one go; a larger stream is not read and the sample is
/// left alone. False when nothing could be decoded.
bool LoadMP3(Vantor::File::InStream& stream, DSP::Sample& sample);

/// Renders a REX or RX2 slice loop (what remains of stream) through the REX
/// Shared Library at 44100 Hz, with its length in beats and its slice starts
/// as transients tagged "REX", each moved back to a zero crossing. False,
/// with the sample silent at rate 1 and the library's error logged, when the
/// library is missing or refuses the file.
bool LoadREX(Vantor::File::InStream& stream, DSP::Sample& sample);

/// Binds the REX Shared Library now, for the shell to keep. Main thread,
/// before work that loads REX files on workers, so they share the shell's
/// binding and a missing library is reported at once.
void BindREX();

namespace Detail {
/// Main thread: hands the shell a binding a worker made, or, without a
/// shell, lets it go.
void KeepPendingREXBinding();
/// The same at the loop's tempo divided by tempoDivisor (2 renders it twice as long).
bool LoadREX(Vantor::File::InStream& stream, DSP::Sample& sample, unsigned int tempoDivisor);
}  // namespace Detail

}  // namespace Plexa::Engine
