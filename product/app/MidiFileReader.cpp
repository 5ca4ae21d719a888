#include "product/app/MidiFileReader.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "instrument/engine/MidiFile.h"

#include <algorithm>

namespace Kerf {

namespace {

constexpr unsigned int kTicksPerQuarter = 960;
/// 120 beats per minute.
constexpr double kSecondsPerQuarter = 0.5;

void LogFailure(const char* text, Vantor::CStringView path) {
  Vantor::CString line(text);
  line.Append(path);
  Vantor::Debug::Detail::Print(Vantor::System::log, Vantor::Debug::kLogFailure, line);
}

}  // namespace

Vantor::Array<Vantor::System::MidiFileMessage> ReadMidiFile(Vantor::CStringView path) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(path, wide);
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(wide.GetView());
  Plexa::MidiFileReport report;
  const Vantor::Array<Plexa::TimedMessages> sequences = Plexa::UnpackMidiFile(bytes.GetView(), kTicksPerQuarter, report);
  Vantor::Array<Vantor::System::MidiFileMessage> messages;
  if (sequences.Empty()) {
    LogFailure("MIDI file holds nothing to play: ", path);
    return messages;
  }
  if (!report.IsWhole()) LogFailure("MIDI file damaged, playing what reads: ", path);
  for (const Plexa::TimedMessages& sequence : sequences)
    for (const auto& at : sequence)
      for (unsigned int message : at.value)
        messages.Append({at.key * kSecondsPerQuarter / kTicksPerQuarter, message & 0xFFFFFFu});
  // Stable: messages of one tick keep their order within their sequence.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  return messages;
}

}  // namespace Kerf
