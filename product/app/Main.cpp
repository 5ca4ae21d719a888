// The Kerf application: the standalone host and the product's client.

#include "framework/core/file/Log.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/File.h"
#include "framework/system/Library.h"
#include "framework/system/standalone/ApplicationEntry.h"
#include "framework/system/standalone/MidiFile.h"
#include "product/app/MidiFileReader.h"
#include "product/app/Start.h"

#include <cstdio>

namespace {

/// Until the editor shows the log, the run's failures with the user's files
/// (a damaged session or settings file, settings that could not be saved) go
/// to the terminal at the end.
void PrintFailures() {
  const unsigned int count = Vantor::Debug::GetRingCount();
  const unsigned int held = count < Vantor::Debug::kRingSize ? count : Vantor::Debug::kRingSize;
  for (unsigned int position = count - held; position != count; ++position) {
    const Vantor::Debug::RingEntry entry = Vantor::Debug::GetRingEntry(position);
    if (entry.type != Vantor::Debug::kLogFailure || entry.key != Vantor::File::log.GetKey().GetValue()) continue;
    std::fprintf(stderr, "kerf: %.*s\n", static_cast<int>(entry.length), entry.text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Kerf::Start();
  Vantor::System::RegisterMidiFileReader(&Kerf::ReadMidiFile);
  // The log keeps the run's messages in its ring from the start.
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  Vantor::Debug::Library& log = Vantor::Debug::Enable(platform, Vantor::Reference<Vantor::System::File>());
  log.Retain();
  const int status = Vantor::System::ApplicationMain(argc, argv);
  PrintFailures();
  log.Release();
  platform.Release();
  return status;
}
