/*
 * Sizes the memory that both channels share: a longest of 2880 doubles 1024 twice, to 4096.
 */
#include "instrument/engine/voicefx/ModulatedDelay.h"

namespace Plexa::Engine::VoiceFX {

ModulatedDelay::ModulatedDelay(unsigned int longest) {
  DSP::Delay::BufferSize size = 1024;
  while (static_cast<unsigned int>(size) < longest + 1) size *= 2;
  master.SetBufferSize(size);
}

}  // namespace Plexa::Engine::VoiceFX
