/*
 * Turns a MIDI file into one list of timed messages: the bytes are read and unpacked into
 * sequences, each tick becomes seconds through the tempo map, and the whole is sorted by time.
 * Problems go through Fail, which fills the caller's text and logs it. An empty or unplayable file
 * ends in an empty list, while a damaged one carries on with what could be read.
 */
#include "product/app/MidiFileReader.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/Log.h"
#include "instrument/engine/MidiFile.h"
#include "product/app/MidiTempoMap.h"

#include <algorithm>

namespace Kerf {

namespace {

using Vantor::CString;
using Vantor::CStringView;

/// failure becomes "what: path", then ": detail" when there is one; logged too.
void Fail(CString& failure, const char* what, CStringView path, Vantor::WStringView detail = {}) {
  failure = CString(what);
  failure.Append(CStringView(": "));
  failure.Append(path);
  if (!detail.Empty()) {
    CString text;
    Vantor::EncodeUTF8(detail, text);
    failure.Append(CStringView(": "));
    failure.Append(text.GetView());
  }
  Vantor::Debug::Detail::Print(Vantor::System::log, Vantor::Debug::kLogFailure, failure);
}

/// Why the file at path gave no bytes.
const char* WhyNothingRead(Vantor::WStringView path) {
  // Called once a read gave no bytes, it looks at the file again. Existence is checked first, then
  // a file that opens with size 0 is empty, and the rest counts as unreadable.
  if (!Vantor::System::Exists(path)) return "MIDI file not found";
  const Vantor::Reference<Vantor::System::File> file = Vantor::System::File::CreateRead(path, false);
  return file->Status() && file->GetSize() == 0 ? "MIDI file is empty" : "MIDI file cannot be read";
}

}  // namespace

Vantor::Array<Vantor::System::MidiFileMessage> ReadMidiFile(CStringView path, CString& failure) {
  // Cleared first, since callers take an empty text for success and an old one would look like a
  // new failure.
  failure.Clear();
  Vantor::WString wide;
  Vantor::DecodeUTF8(path, wide);
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(wide.GetView());
  Vantor::Array<Vantor::System::MidiFileMessage> messages;
  if (bytes.Empty()) {
    Fail(failure, WhyNothingRead(wide.GetView()), path);
    return messages;
  }
  Plexa::MidiFileReport report;
  const Vantor::Array<Plexa::TimedMessages> sequences =
      Plexa::UnpackMidiFile(bytes.GetView(), Plexa::kFileTicks, report);
  if (sequences.Empty()) {
    if (report.IsWhole())
      Fail(failure, "MIDI file holds nothing to play", path);
    else
      Fail(failure, "MIDI file does not read, nothing to play", path, report.Describe().GetView());
    return messages;
  }
  if (!report.IsWhole()) Fail(failure, "MIDI file damaged, playing what reads", path, report.Describe().GetView());
  const MidiTempoMap tempoMap(report.division, report.tempos.GetView());
  for (const Plexa::TimedMessages& sequence : sequences)
    for (const auto& at : sequence) {
      const double seconds = tempoMap.GetSeconds(at.key);
      // The mask keeps the low 24 bits: 0x01903C64 goes on as 0x903C64.
      for (unsigned int message : at.value) messages.Append({seconds, message & 0xFFFFFFu});
    }
  // Stable: messages of one tick keep their order within their sequence.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  return messages;
}

}  // namespace Kerf
