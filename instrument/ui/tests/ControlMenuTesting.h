#pragma once

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Object.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/engine/AssignmentManagerImpl.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/ui/AssignmentEditor.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/ValueDisplay.h"

#include <cstdlib>
#include <string>
#include <vector>

// What the control-menu tests share: an engine module with a parameter set,
// its assignment manager, an assignment editor that records what it is
// asked, and a main view over them.

namespace Plexa::Testing {

using Engine::Testing::TestEngine;

/// Notes every call as one line.
class RecordingEditor final : public AssignmentEditor {
 public:
  explicit RecordingEditor(Engine::AssignmentManager& manager) : mManager(&manager) {}

  Engine::AssignmentManager& GetManager() const override { return *mManager; }
  void SetView(Type type) override { calls.push_back("SetView " + std::to_string(type)); }
  void Select(const Vantor::Reference<Engine::ParamAddress>& address) override {
    calls.push_back("Select");
    selected = address;
  }
  void StartMidiLearn(bool flag) override { calls.push_back(std::string("StartMidiLearn ") + (flag ? "1" : "0")); }
  void AssignAutomationID(bool flag) override {
    calls.push_back(std::string("AssignAutomationID ") + (flag ? "1" : "0"));
  }

  std::vector<std::string> calls;
  Vantor::Reference<Engine::ParamAddress> selected;

 private:
  Vantor::Reference<Engine::AssignmentManager> mManager;
};

/// A main view of module with the editor and a value display; it notes
/// the side pane it is asked to show. It places nothing: its children keep
/// the rectangles a test gives them.
class MenuView final : public MainView {
 public:
  MenuView(Engine::Module& module, AssignmentEditor& assignments) : editor(&assignments), mModule(&module) {
    display->SetParent(*this);
  }

  Engine::Module& GetModule() const override { return *mModule; }
  AssignmentEditor& GetAssignmentEditor() override { return *editor; }
  ValueDisplay& GetValueDisplay() override { return *display; }
  void ShowSidePane(Vantor::GLX::Object& pane) override { shown = &pane; }
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  const HintFile& GetHints() const override { std::abort(); }
  void AddSidePane(Vantor::GLX::Style&, Vantor::GLX::Object&, HintFile&, Vantor::CStringView) override { std::abort(); }
  Quarry::View& GetDatabaseView() override { std::abort(); }
  FileBrowser& GetFileBrowser() override { std::abort(); }
  ORV::PrefsDialog& GetPrefsDialog() override { std::abort(); }

  Vantor::Reference<ValueDisplay> display{new (Vantor::Heap{}) ValueDisplay()};
  Vantor::Reference<AssignmentEditor> editor;
  Vantor::GLX::Object* shown = nullptr;

 private:
  Vantor::Reference<Engine::Module> mModule;
};

/// A parameter set on module: "Cutoff" (real 0 to 48, step 0.5, default 12) and
/// "Gate" (bool, default off), both enabled.
inline Nodal::Param::Component& AddEngineParameters(TestEngine& module) {
  using Nodal::Param::Properties;
  auto& component = Nodal::Testing::Make<Nodal::Param::Component>(module.Edit(), Vantor::Key32("Params"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(2));
  allocation->AddParam(module.Edit(), 1, Vantor::Key32("Cutoff"),
                       *new (Vantor::Heap{}) Properties(L"Cutoff", 0.0f, 48.0f, 0.5f, 12.0f, *Nodal::kAsReal, 1));
  allocation->AddParam(module.Edit(), 1, Vantor::Key32("Gate"), *new (Vantor::Heap{}) Properties(L"Gate", false, 1));
  component.Populate(module.Edit(), *allocation);
  return component;
}

/// The open context menu's entries in order, a separator as "-"; empty
/// when there is no menu.
inline std::vector<std::wstring> MenuRows() {
  std::vector<std::wstring> rows;
  Vantor::GLX::ContextMenu* menu = Vantor::GLX::ContextMenu::st_self;
  if (!menu) return rows;
  for (Vantor::GLX::Core::Object* entry = menu->GetContent().GetLast(); entry; entry = entry->GetPrevious()) {
    if (Vantor::GLX::MenuImpl::IsSeparator(*entry)) {
      rows.emplace_back(L"-");
      continue;
    }
    const Vantor::WString& text = Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*entry), Vantor::Key32());
    rows.emplace_back(text.GetData(), text.GetSize());
  }
  return rows;
}

/// The open context menu's entry reading text; null when none does.
inline Vantor::GLX::Object* MenuEntry(const std::wstring& text) {
  Vantor::GLX::ContextMenu* menu = Vantor::GLX::ContextMenu::st_self;
  if (!menu) return nullptr;
  for (Vantor::GLX::Core::Object* entry = menu->GetContent().GetLast(); entry; entry = entry->GetPrevious()) {
    if (Vantor::GLX::MenuImpl::IsSeparator(*entry)) continue;
    auto& object = static_cast<Vantor::GLX::Object&>(*entry);
    const Vantor::WString& shown = Vantor::GLX::GetText(object, Vantor::Key32());
    if (std::wstring(shown.GetData(), shown.GetSize()) == text) return &object;
  }
  return nullptr;
}

}  // namespace Plexa::Testing
