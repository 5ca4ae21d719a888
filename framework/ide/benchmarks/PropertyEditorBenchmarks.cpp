// The property editor's update pass over a back end in memory: a tree of
// 1,000 data nodes (10 open groups of 99 items under the root) with the
// focus on an item of 200 attributes (and its "type" and "id"), laid out in a window. Each iteration
// is one notification's worth of work: the update pass walks the tree level
// by level, finds every tree node still showing its child, and recycles the
// 200 rows, whose texts are unchanged. "tick_share" is the share of the
// 25 ms tick one pass takes; "objects_made" counts the GUI objects made after
// the first pass (recycling makes none).

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/ide/tests/MemoryBackEnd.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Vantor::IDE::Detail {
namespace {

using Testing::MemoryBackEnd;
using Testing::MemoryNode;
using Interface = PropertyEditor::Interface;

constexpr unsigned int kGroups = 10;
constexpr unsigned int kItems = 99;
constexpr unsigned int kAttributes = 200;

unsigned int CountRows(PropertyEditorImpl& editor) {
  unsigned int rows = 0;
  for (GLX::Core::Object* row = editor.GetAttributeList().GetLast(); row; row = row->GetPrevious()) ++rows;
  return rows;
}

void UpdateOf1000NodesAnd200Attributes(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary headless;
  {
    File::FileSystem& files = GLX::Core::desktop->GetResourcePool().GetFileSystem();
    const File::FileSystem::Lock lock(files);
    File::CreateResourceLocator()->Attach(lock, true);
  }
  MemoryBackEnd backEnd;
  Reference<MemoryNode> root = MemoryNode::Make("Doc", "root");
  MemoryNode* focus = nullptr;
  for (unsigned int g = 0; g < kGroups; ++g) {
    MemoryNode& group = root->Add(MemoryNode::Make("Group", "group " + std::to_string(g)));
    Data::Detail::Setter<bool>::Set(group, PropertyEditorImpl::kOpenKey, true);
    for (unsigned int i = 0; i < kItems; ++i) group.Add(MemoryNode::Make("Item", "item " + std::to_string(i)));
    if (!focus) focus = group.children[kItems / 2].Get();
  }
  for (unsigned int a = 0; a < kAttributes; ++a)
    focus->Set(static_cast<Interface::Type>(a % Interface::kNumTypes), "attribute " + std::to_string(a),
               std::string(8, static_cast<char>('a' + a % 26)));

  Reference<GLX::Window> window(new (Heap{}) GLX::Window());
  Reference<PropertyEditorImpl> editor(&static_cast<PropertyEditorImpl&>(PropertyEditor::Create(true, true)));
  window->SetContent(*editor);
  editor->SetData(backEnd, *root);
  editor->SetFocus(*focus);
  GLX::Detail::BringUpToDate(*editor);
  const unsigned int madeBefore = GLX::Object::st_tokens.GetCount();
  for (auto _ : state) {
    editor->Update();
    GLX::Detail::BringUpToDate(*editor);
  }
  Vantor::Testing::SetTickShare(state);
  state.counters["objects_made"] = static_cast<double>(GLX::Object::st_tokens.GetCount()) - madeBefore;
  // Its "type" and "id" are rows too.
  if (CountRows(*editor) != kAttributes + 2) state.SkipWithError("not one row per attribute");
  window->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
}
BENCHMARK(UpdateOf1000NodesAnd200Attributes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::IDE::Detail
