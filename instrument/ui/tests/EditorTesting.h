#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/AnimationScope.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/RecentFiles.h"

#include <string>
#include <vector>

// What the editor tests share: engine classes with and without a preset
// extension, and a page that writes down every hook the editor calls.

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

inline std::vector<std::wstring> RecentOf(const Engine::Class& engineClass) {
  std::vector<std::wstring> entries;
  for (const Vantor::WString& entry : RecentFiles::Read(RecentFiles::GetSettings(), engineClass.GetKey()))
    entries.push_back(Str(entry.GetView()));
  return entries;
}

}  // namespace Plexa::Testing
