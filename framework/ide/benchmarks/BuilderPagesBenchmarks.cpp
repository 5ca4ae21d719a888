// The Builder's pages at work: a tree edit of the IDE's own sheet in the
// property page (the whole tree packed to text, stored as the edited copy
// with its time, a reload requested), and one search step of the text page
// over a 1 MB text whose only match is at its end (the text decoded and
// scanned whole). "tick_share" is the share of the 25 ms tick one takes.

#include "framework/core/file/ResourceLocator.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/ide/Builder.h"
#include "framework/ide/BuilderPrivate.h"
#include "framework/ide/EditedResourceLocator.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/KeyCode.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Vantor::IDE {
namespace {

/// The IDE on over a pool that finds the embedded files, and a Builder panel with the IDE's sheet open.
class PanelOnSheet {
 public:
  PanelOnSheet() {
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    mClient = Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView(L"Stylesheets"));
    mClient->AddFile(WStringView(L"vantor-styles.txt"), *mFile);
    mPanel = Builder::Create(mState, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance).Get();
    const WString path(L"vantor-styles.txt");
    mPanel->OnSetProperty2(Address::Of<WString>(Builder::kPathKey), &path);
    mPanel->OnUpdate();
  }
  ~PanelOnSheet() {
    mPanel = nullptr;
    mClient = nullptr;
  }

  template <class T>
  T* Page() {
    for (GLX::Core::Object* child = mPanel->GetLast(); child; child = child->GetPrevious())
      if (child->IsA<T>()) return static_cast<T*>(child);
    return nullptr;
  }
  void Toggle() {
    GLX::Event msg(GLX::MsgID::kKeyDown);
    Data::Detail::Setter<System::KeyCode>::Set(msg, GLX::Property::kKeycode, System::kKeyF2);
    mPanel->OnMessage(*mPanel, msg);
  }
  Data::Dynamic& Settings() noexcept { return mSettings; }

 private:
  GLX::Testing::HeadlessLibrary mHeadless;
  Reference<File::ResourcePool> mPool{
      File::ResourcePool::Create("Builder benchmarks", *File::FileSystem::Create(true))};
  Data::Dynamic mSettings;
  Data::Dynamic mState;
  Reference<Vantor::Object> mFile{new (Heap{}) Vantor::Object()};
  Reference<Client> mClient;
  Reference<GLX::Object, false> mPanel;
};

void TreeEditOfTheIDESheet(benchmark::State& state) {
  PanelOnSheet panel;
  panel.Toggle();
  auto* page = panel.Page<Builder::Private::PropertyEditor>();
  if (!page || page->GetContent().GetSize() < 1000) return state.SkipWithError("the sheet is not in the property page");
  for (auto _ : state) page->OnNotification();
  Vantor::Testing::SetTickShare(state);
  if (!HasEditedResource(WStringView(L"vantor-styles.txt"))) state.SkipWithError("no edited copy stored");
}
BENCHMARK(TreeEditOfTheIDESheet)->Unit(benchmark::kMicrosecond);

void SearchStepOver1MB(benchmark::State& state) {
  PanelOnSheet panel;
  auto* page = panel.Page<Builder::Private::TextEditor>();
  if (!page) return state.SkipWithError("no text page");
  const std::string line = "\tbg: [ \"Fill(colour: 232)\" ]; size: 10,28;\n";
  std::string text;
  while (text.size() + line.size() < (1u << 20)) text += line;
  text += "needle";
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                    static_cast<unsigned int>(text.size())));
  page->SetContent(WString(), std::move(bytes));
  for (auto _ : state) Builder::Private::TextEditor::DoSearch(*page, WStringView(L"needle"));
  Vantor::Testing::SetTickShare(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  if (Data::Detail::Setter<long>::Get(*page, Builder::Private::TextEditor::kSearchKey, -1) !=
      static_cast<long>(text.size() - 6))
    state.SkipWithError("the match was not found");
}
BENCHMARK(SearchStepOver1MB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::IDE
