#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/RecentFiles.h"
#include "instrument/ui/Styles.h"
#include "shell/tests/ShellFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

// What the editor tests share: engine classes with and without a preset
// extension, a page that writes down every hook the editor calls, and the
// set-up of a page inside a running shell.

namespace Plexa::Testing {

inline const Engine::Class kPresetClass(78, L"Page Engine", Vantor::Key32("PageEngine"), 3, 0x3000000, L"kf");
inline const Engine::Class kNoFileClass(79, L"Fileless Engine", Vantor::Key32("FilelessEngine"), 3, 0x3000000, L"");

inline std::wstring Str(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }
inline Vantor::WString Wide(const std::wstring& text) {
  return Vantor::WString(Vantor::WStringView(text.data(), static_cast<unsigned int>(text.size())));
}

class TestModule final : public Engine::Module {
  VANTOR_OBJECT_CLASS(TestModule, Engine::Module, "Plexa::Testing::TestModule")

  TestModule(Nodal::Network& network, const Engine::Class& engineClass) : Module(network, engineClass) {}
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// One hook call of the page: its name, the decode reason, and whether
/// animations were allowed during it.
struct Hook {
  std::string name;
  unsigned int reason;
  bool animated;
  bool operator==(const Hook&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hook& hook) {
  return out << hook.name << "(" << hook.reason << (hook.animated ? ", animated)" : ")");
}

/// A page that logs its hooks, opens what it is told to itself (handled
/// false leaves the rest to the module) and stores a byte of view state.
class TestPage final : public Editor {
  VANTOR_OBJECT_CLASS(TestPage, Editor, "Plexa::Testing::TestPage")

  static constexpr Vantor::Key32 kViewState{"TestPageView"};

  explicit TestPage(Engine::Module& module) : Editor(module) {}

  void OnReset() override { hooks.push_back({"reset", 0, Vantor::GLX::AnimationScope::st_enabled}); }
  void OnEncode() const override {
    hooks.push_back({"encode", 0, Vantor::GLX::AnimationScope::st_enabled});
    // Heard by nobody: the editor is not listening while it encodes.
    Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>::Set(GetModule().GetPropertySet(), kViewState,
                                                                     Vantor::Array<unsigned char>{1});
  }
  bool OnDecode(unsigned int reason) override {
    hooks.push_back({"decode", reason, Vantor::GLX::AnimationScope::st_enabled});
    return decodes;
  }
  void OnGetSupportedFileTypes(Vantor::Array<Vantor::WString>& list) const override {
    if (types.empty()) return Editor::OnGetSupportedFileTypes(list);
    for (const std::wstring& type : types) list.Append(Wide(type));
  }
  bool OnOpen(Vantor::WStringView path) override {
    opened.push_back(Str(path));
    return handlesOpen;
  }
  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (address == Vantor::Address::Of<Vantor::WStringView>(kFileTypeDescription) && !noun.empty()) {
      *static_cast<Vantor::WStringView*>(value) =
          Vantor::WStringView(noun.data(), static_cast<unsigned int>(noun.size()));
      return;
    }
    Editor::OnGetProperty2(address, value);
  }

  mutable std::vector<Hook> hooks;
  std::vector<std::wstring> opened;
  std::vector<std::wstring> types;
  std::wstring noun;
  bool decodes = false;
  bool handlesOpen = false;
};

/// The recent lists of every class: gone, so each test starts without history.
inline void ForgetRecentFiles() {
  RecentFiles::GetSettings().OnRemoveObject(
      Vantor::Data::Detail::Setter<Vantor::Data::Dynamic>::AddressOf(Editor::kRecentKey));
}

/// A folder of the test's own, made from pattern (ending in "XXXXXX"), that
/// the application takes its documents and shared data folders from when it
/// starts; empty when none could be made.
inline std::string UseDocumentFolders(std::string pattern) {
  if (!mkdtemp(pattern.data())) return {};
  setenv("KERF_FOLDER_DOCUMENTS", (pattern + "/documents").c_str(), 1);
  setenv("KERF_FOLDER_SHARED_DATA", (pattern + "/shared").c_str(), 1);
  return pattern;
}

/// Undoes UseDocumentFolders, removing folder with what it holds.
inline void DropDocumentFolders(const std::string& folder) {
  unsetenv("KERF_FOLDER_DOCUMENTS");
  unsetenv("KERF_FOLDER_SHARED_DATA");
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

inline std::vector<std::wstring> RecentOf(const Engine::Class& engineClass) {
  std::vector<std::wstring> entries;
  for (const Vantor::WString& entry : RecentFiles::Read(RecentFiles::GetSettings(), engineClass.GetKey()))
    entries.push_back(Str(entry.GetView()));
  return entries;
}

/// An editor page over a module of its engine class inside a running shell,
/// with the GUI library over a recording renderer and the instrument's
/// styles of that class. The page is made, not placed.
class EditorShellTestBase : public ORV::Testing::ShellTest {
 protected:
  explicit EditorShellTestBase(const Engine::Class& engineClass) : mEngineClass(engineClass) {}

  void SetUp() override {
    ShellTest::SetUp();
    Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(mEngineClass);
    nodal = &Nodal::AquireLibrary(ORV::global->GetResourcePool());
    network = &Nodal::Testing::Make<Nodal::Network>(ORV::global->GetResourcePool());
    module = &Nodal::Testing::Make<TestModule>(*network, mEngineClass);
    module->Attach(network->GetRoot().GetAccess(module->Edit()));
    page = new (Vantor::Heap{}) TestPage(*module);
  }
  void TearDown() override {
    page = nullptr;
    module = nullptr;
    network = nullptr;
    nodal = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  Vantor::Reference<Styles, false> mStyles;
  Vantor::Reference<Nodal::Library, false> nodal;
  Vantor::Reference<Nodal::Network, false> network;
  Vantor::Reference<TestModule, false> module;
  Vantor::Reference<TestPage, false> page;

 private:
  const Engine::Class& mEngineClass;
};

}  // namespace Plexa::Testing
