#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/Control.h"

#include <gtest/gtest.h>

#include <string>

// What the control tests share: a GUI library over the recording renderer,
// an audio network, and modules whose parameter component holds the four
// kinds of parameter.

namespace Plexa::Testing {

using Nodal::Testing::Document;

/// The parameters of every module, in index order.
enum : unsigned int { kAttack, kSteps, kMode, kLoop, kParamCount };

inline std::wstring Wide(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// Selects modules; a module's component of a class is the first of that class.
class ModuleSelection final : public Control::ModuleSelection {
 public:
  bool OnValidate(const Vantor::Object& object) const override { return object.IsA<Nodal::Module>() && valid; }
  void OnClear() override { ++clears; }
  Vantor::Object* OnGetComponent(Vantor::Object& object, const Vantor::ObjectClass& componentClass) override {
    for (Nodal::Component& component : static_cast<Nodal::Module&>(object).GetComponents())
      if (component.GetClass().Is(componentClass)) return &component;
    return nullptr;
  }

  bool valid = true;
  unsigned int clears = 0;
};

class ControlTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  /// A module with "Attack" (real 0 to 1, step 0.01), "Steps" (integer -10
  /// to 10, default 2), "Mode" (the labels Low, Mid, High) and "Loop" (bool),
  /// all enabled; firstKey names the first parameter's key.
  Nodal::Param::Component& AddModule(const char* firstKey = "Attack", const wchar_t* firstName = L"Attack") {
    using Nodal::Param::Properties;
    Document& module = Nodal::Testing::Make<Document>(*network);
    module.Attach(network->GetRoot().GetAccess(module.Edit()));
    auto& component = Nodal::Testing::Make<Nodal::Param::Component>(module.Edit(), Vantor::Key32("Params"));
    Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(kParamCount));
    const auto add = [&](const char* key, Properties& description) {
      allocation->AddParam(module.Edit(), 1, Vantor::Key32(key), description);
    };
    add(firstKey, *new (Vantor::Heap{}) Properties(firstName, 0.0f, 1.0f, 0.01f, 0.0f, *Nodal::kAsReal, 1));
    add("Steps", *new (Vantor::Heap{}) Properties(L"Steps", -10, 10, 2, 1));
    Vantor::Array<Vantor::WString> labels;
    for (const wchar_t* label : {L"Low", L"Mid", L"High"}) labels.Append(Vantor::WString(label));
    add("Mode", *new (Vantor::Heap{}) Properties(L"Mode", std::move(labels), 0u, 1));
    add("Loop", *new (Vantor::Heap{}) Properties(L"Loop", false, 1));
    component.Populate(module.Edit(), *allocation);
    modules.Append(Vantor::Reference<Nodal::Module>(module));
    return component;
  }

  /// Runs the frame's update pass and refresh on control, as the window would.
  static void Frame(Vantor::GLX::Object& control) { Vantor::GLX::Core::Object::Internal::Refresh(control); }

  DSP::Integral32 Value(const Nodal::Param::Component& component, unsigned int index) const {
    return component.GetAllocation().GetValue(index);
  }
  unsigned int UndoSteps() const { return network->GetNumItem(); }
  std::wstring NewestStep() const {
    return Wide(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }

  Vantor::Reference<Nodal::Library> nodal{&Nodal::AquireLibrary(*mPool)};
  Vantor::Reference<Nodal::Network, false> network{&Nodal::Testing::Make<Nodal::Network>(*mPool)};
  Vantor::Array<Vantor::Reference<Nodal::Module>> modules;
};

}  // namespace Plexa::Testing
