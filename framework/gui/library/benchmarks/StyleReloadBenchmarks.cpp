// Reading 100 kB of style sheets again under 300 objects of one window that
// take their styles from them, in ms: the values dropped, the text read into
// the same nodes, every object restyled.

#include "framework/core/file/MemoryReader.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/benchmarks/SampleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Vantor::GLX {
namespace {

constexpr int kObjects = 300;

class QuietWindow final : public Core::Window {
 public:
  QuietWindow() : Core::Window(*Vantor::Detail::NullInstance<System::Window>::instance, Vantor::Detail::gNullObject) {}
  void OnRefresh() override {}
  void OnClose() override {}
};

void ReloadStyleSheet(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const std::string text = MakeSheet(static_cast<std::size_t>(state.range(0)));
  const Reference<StyleSheet> sheet = Testing::HeadlessLibrary::Read(Bytes(text), L"bench.txt");
  const Reference<Core::Window> window(new (Vantor::Heap{}) QuietWindow());
  const Reference<Object> content(new (Vantor::Heap{}) Object());
  window->SetContent(*content);
  for (int i = 0; i < kObjects; ++i) {
    Object& object = *new (Vantor::Heap{}) Object();
    object.SetParent(*content);
    object.SetStyle(sheet->QueryChildByID(Key32(("Button" + std::to_string(i % 100)).c_str()), *sheet));
  }
  for (auto _ : state) {
    File::InStream stream(Reference<System::File>(new (Vantor::Heap{}) File::MemoryReader(Bytes(text))));
    sheet->Refresh(stream);
  }
  if (sheet->GetError()) state.SkipWithError("the sample sheet does not read");
}
BENCHMARK(ReloadStyleSheet)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::GLX
