/*
 * Keeps the MIDI file reader in a pointer that is never null: registering null brings back
 * ReadNothing, which returns no messages.
 */
#include "framework/system/standalone/MidiFile.h"

namespace Vantor::System {

namespace {

Array<MidiFileMessage> ReadNothing(CStringView) { return {}; }

constinit MidiFileReader gReader = &ReadNothing;

}  // namespace

void RegisterMidiFileReader(MidiFileReader reader) noexcept { gReader = reader ? reader : &ReadNothing; }

MidiFileReader GetMidiFileReader() noexcept { return gReader; }

}  // namespace Vantor::System
