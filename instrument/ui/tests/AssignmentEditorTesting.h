#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/sampler/tests/SamplerTesting.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Platform.h"
#include "instrument/engine/AssignmentManagerImpl.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/ui/AssignmentEditorImpl.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/Styles.h"
#include "shell/Library.h"
#include "shell/tests/ShellFixture.h"

#include <string>
#include <vector>

// What the assignment-editor tests share: a sampler engine on a network of
// its own with the manager of its assignments and the editor's rows, and,
// for the tests without a window, a shell library with a GUI library that
// draws into a recording renderer and the framework styles. Those tests
// play the main timer: the manager's tick, the editor's clock and the
// update pass over the editor.

namespace Plexa::Testing {

/// The engine, its manager and the editor over them, beside either fixture.
class AssignmentEditorParts {
 protected:
  using Manager = Engine::AssignmentManager;
  using Source = Manager::Source;
  using Address = Vantor::Reference<Engine::ParamAddress>;

  /// A sampler engine attached to a network of its own.
  void MakeEngine() {
    mFileSystem = Vantor::File::FileSystem::Create(true);
    mPool = Vantor::File::ResourcePool::Create(Vantor::CStringView("Networks"), *mFileSystem);
    mNodal = &Nodal::AquireLibrary(*mPool);
    network = new (Vantor::Heap{}) Nodal::Network(*mPool);
    engine = new (Vantor::Heap{}) Sampler::Testing::TestEngine(*network, Sampler::Testing::TestClass());
    engine->Attach(network->GetRoot().GetAccess(engine->Edit()));
  }
  /// The manager and the engine before the network, once the editor is gone.
  void ReleaseEngine() {
    manager = nullptr;
    engine = nullptr;
    network = nullptr;
    mNodal = nullptr;
    mPool = nullptr;
    mFileSystem = nullptr;
  }

  /// The engine's parameter sets, in order.
  std::vector<Nodal::Param::Component*> Sets() const {
    std::vector<Nodal::Param::Component*> sets;
    for (const ParameterSet& set : GetParameterSets(*engine)) sets.push_back(set.Get<0>().Get());
    return sets;
  }
  Address At(unsigned int set, unsigned int index) const {
    return Engine::ParamAddress::Create(*engine, *Sets()[set], index);
  }

  /// The top-level nodes in display order.
  std::vector<Vantor::GLX::Tree::Node*> Nodes() const {
    std::vector<Vantor::GLX::Tree::Node*> nodes;
    for (Vantor::GLX::Tree::Node* node = editor->GetTree().GetRoot().GetFirstNode(); node; node = node->GetNextNode())
      nodes.push_back(node);
    return nodes;
  }
  /// The parameter node of address; null when none.
  Vantor::GLX::Tree::Node* NodeOf(const Address& address) const {
    for (Vantor::GLX::Tree::Node* node : Nodes())
      if (AssignmentEditorImpl::GetNodeType(*node) == AssignmentEditorImpl::kParameterNode &&
          AssignmentEditorImpl::GetAddress(*node) == *address)
        return node;
    return nullptr;
  }

  Vantor::Reference<Styles, false> mStyles;
  Vantor::Reference<HintFile> mHints{new (Vantor::Heap{}) HintFile()};
  Vantor::Reference<Vantor::File::FileSystem> mFileSystem;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::Reference<Nodal::Library> mNodal;
  Vantor::Reference<Nodal::Network, false> network;
  Vantor::Reference<Sampler::Testing::TestEngine> engine;
  Vantor::File::PropertySet mState;
  Vantor::Reference<Engine::AssignmentManagerImpl> manager;
  Vantor::Reference<AssignmentEditorImpl> editor;
};

class AssignmentEditorTest : public ORV::Testing::ShellTest, protected AssignmentEditorParts {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(mClass);
    MakeEngine();
  }
  void TearDown() override {
    editor = nullptr;
    ReleaseEngine();
    mStyles = nullptr;
    mLibrary = nullptr;
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    CloseAll();
    ShellTest::TearDown();
  }

  /// The editor over a new manager of module with count host slots, as the
  /// deliverable of type would make it; rebuilt once.
  AssignmentEditorImpl& MakeEditor(Engine::Module& module, unsigned int count, unsigned char type) {
    Vantor::System::kApplicationType = type;
    manager = new (Vantor::Heap{}) Engine::AssignmentManagerImpl(module, nullptr, mState,
                                                                  static_cast<std::uint8_t>(count));
    editor = static_cast<AssignmentEditorImpl*>(AssignmentEditor::Create(*manager, *mHints).Get());
    editor->OnClock(0.025f);
    Rebuild();
    return *editor;
  }
  AssignmentEditorImpl& MakeEditor(unsigned int count = 128, unsigned char type = 0) {
    return MakeEditor(*engine, count, type);
  }
  /// The update pass over the editor: OnUpdate when one was scheduled.
  void Rebuild() { Vantor::GLX::Core::Object::st_updatefns[editor->GetDirtyBits() & 3u](*editor); }
  bool Scheduled() const { return (editor->GetDirtyBits() & Vantor::GLX::Core::Object::kDirtyUpdate) != 0; }
  /// One tick of the main timer: the manager publishes, the editor's clock
  /// runs, then the update pass.
  void Publish() {
    manager->OnClock();
    editor->OnClock(0.025f);
    Rebuild();
  }

  /// Unassigns every source of type and publishes: a new manager's automation
  /// set starts with the default map.
  void ClearSet(unsigned int type) {
    std::vector<Source> sources;
    for (const auto& item : manager->GetAssignments(type)) sources.push_back(item.key);
    for (const Source source : sources) manager->Unassign(source);
    manager->OnClock();
  }

  bool Same(const Address& a, const Address& b) const { return *a == *b; }
  static std::wstring Text(const Vantor::GLX::Object& object, Vantor::Key32 key = Vantor::Key32()) {
    const Vantor::WString& text = Vantor::GLX::GetText(object, key);
    return std::wstring(text.GetData(), text.GetSize());
  }
  /// What the footer holds, oldest first: button texts, "spacer" for the rest.
  std::vector<std::wstring> Footer() const {
    std::vector<std::wstring> row;
    for (Vantor::GLX::Core::Object* child = editor->GetFooter().GetLast(); child; child = child->GetPrevious()) {
      auto& object = static_cast<Vantor::GLX::Object&>(*child);
      row.push_back(object.IsA<Vantor::GLX::Button>() ? Text(object) : L"spacer");
    }
    return row;
  }
  /// The source of type that drives address in the published set, as "CC7"-like text; "" when none.
  std::string SourceText(unsigned int type, const Address& address) const {
    const Source* source = manager->GetSource(type, *address);
    if (!source) return "";
    return (type == Manager::kHostAutomation ? "P" : "CC") + std::to_string(source->GetNumber());
  }
  const Address& Selected() const { return editor->GetSelected(); }

  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  Engine::Class mClass{0x4004u, L"Assigned", Vantor::Key32("Assigned"), 1u, 1u, L"asg"};
};

}  // namespace Plexa::Testing
