// The text editor's content following an edit of a 1 MB file: one value
// transaction message re-encodes the whole text into the content, which is
// what every typed key costs. The peer is EncodeUTF8 of the same text into a
// string it reuses, the least such a step can cost ("peer_ratio": its time
// over ours, below 1 since ours also copies into the content);
// "tick_share" is the share of the 25 ms tick one step takes.

#include "framework/core/UTF8.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/ide/TextEditor.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Vantor::IDE {
namespace {

constexpr unsigned int kFileBytes = 1 << 20;

/// A style sheet's worth of lines, a few characters of them outside ASCII.
Array<unsigned char> MakeFile() {
  const std::string line = "\tlabel: \"Gr\xc3\xbc\xc3\x9f\xc3\xa9 caf\xc3\xa9\"; width: 120; colour: 255,128,0;\n";
  Array<unsigned char> bytes;
  while (bytes.GetSize() + line.size() <= kFileBytes)
    bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(line.data()),
                                                      static_cast<unsigned int>(line.size())));
  return bytes;
}

void ValueTransactionOf1MBText(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary headless;
  Reference<TextEditor> editor(new (Heap{}) TextEditor());
  editor->SetContent(MakeFile());
  const std::int64_t bytes = editor->GetContent().GetSize();
  Reference<GLX::Event> transaction(new (Heap{}) GLX::Event(GLX::MsgID::kTransaction));
  const WString& text = GLX::GetText(*editor, Key32());
  CString encoded;
  Benchmarks::RaceAgainstPeer(
      state, bytes, [&] { benchmark::DoNotOptimize(editor->OnMessage(*editor, *transaction)); },
      [&] {
        encoded.Clear();
        EncodeUTF8(text.GetView(), encoded);
        benchmark::DoNotOptimize(encoded.GetData());
      });
  Vantor::Testing::SetTickShare(state);
  if (editor->GetContent().GetSize() != bytes) state.SkipWithError("the content is not the text");
}
BENCHMARK(ValueTransactionOf1MBText)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::IDE
