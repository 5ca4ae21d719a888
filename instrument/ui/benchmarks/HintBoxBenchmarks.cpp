// The frame in which the mouse reaches another hinted object, as a share of
// the 25 ms tick ("tick_share"): the walk from the object under the mouse,
// six levels deep, up to its hinted ancestor, the hint box refilled with that
// hint (a title and three lines of the views' own hint file), and the
// refresh pass that lays the box out. "heap_calls_per_frame" counts the C
// heap calls of such a frame; the labels it makes anew come from the
// framework's allocators.

#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/ViewTexts.h"

#include <benchmark/benchmark.h>

namespace Plexa {
namespace {

constexpr int kDepth = 6;
constexpr int kWatchedFrames = 100;

/// The views' embedded hint file, opened as the pool opens it.
Vantor::Reference<HintFile> ViewHints() {
  Vantor::File::ResourcePool::Token token;
  token.name = kPlexaHintsTxt;
  Vantor::WString path(kPlexaHintsTxt);
  Vantor::File::InStream stream;
  std::uint64_t time = 0;
  Vantor::File::CreateResourceLocator()->OnOpen(path, stream, time);
  const Vantor::Reference<Vantor::Object> hints = HintFile::Open(token, stream);
  return Vantor::Reference<HintFile>(Vantor::Cast<HintFile>(hints.Get()));
}

/// The hint of object or of its nearest hinted ancestor.
const HintFile::Entry* HintUnder(Vantor::GLX::Core::Object& object) {
  for (Vantor::GLX::Core::Object* at = &object; !Vantor::GLX::Core::IsNull(*at); at = &at->GetParent())
    if (at->IsA<Vantor::GLX::Object>())
      if (const HintFile::Entry* hint = GetHint(static_cast<Vantor::GLX::Object&>(*at))) return hint;
  return nullptr;
}

void HintBoxRefill(benchmark::State& state) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  const Vantor::Reference<HintFile> hints = ViewHints();
  {
    Vantor::Reference<Vantor::GLX::Object> root(new (Vantor::Heap{}) Vantor::GLX::Object());
    SetHint(*root, *hints, Vantor::Key32("WaveformZoombar"));
    Vantor::GLX::Object* under = root.Get();
    for (int i = 0; i < kDepth; ++i) {
      auto* child = new (Vantor::Heap{}) Vantor::GLX::Object();
      child->SetParent(*under);
      under = child;
    }
    Vantor::Reference<Vantor::GLX::Object> box(new (Vantor::Heap{}) Vantor::GLX::Object());
    const auto frame = [&] {
      const HintFile::Entry* hint = HintUnder(*under);
      Detail::MakeHint(*box, *hint, 0.8f);
      Vantor::GLX::Core::Object::Internal::Refresh(*box);
    };
    if (!HintUnder(*under)) state.SkipWithError("no hint found");
    for (auto _ : state) frame();
    Vantor::Testing::SetTickShare(state);
    Vantor::Testing::AudioThreadCounter counter;
    for (int i = 0; i < kWatchedFrames; ++i) frame();
    counter.Stop();
    state.counters["heap_calls_per_frame"] = counter.GetHeapCalls() / static_cast<double>(kWatchedFrames);
    box->Clear();
    root->Clear();
  }
}
BENCHMARK(HintBoxRefill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
