#pragma once

#include "framework/core/Reference.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/ValueDisplay.h"

#include <cstdlib>

namespace Plexa::Testing {

/// A main view that is only its value display; the views under test ask it
/// for nothing else.
class DisplayView final : public MainView {
 public:
  DisplayView() { display->SetParent(*this); }
  ValueDisplay& GetValueDisplay() override { return *display; }
  Engine::Module& GetModule() const override { std::abort(); }
  const HintFile& GetHints() const override { std::abort(); }
  void AddSidePane(Vantor::GLX::Style&, Vantor::GLX::Object&, HintFile&, Vantor::CStringView) override { std::abort(); }
  Quarry::View& GetDatabaseView() override { std::abort(); }
  FileBrowser& GetFileBrowser() override { std::abort(); }
  AssignmentEditor& GetAssignmentEditor() override { std::abort(); }
  ORV::PrefsDialog& GetPrefsDialog() override { std::abort(); }
  void ShowSidePane(Vantor::GLX::Object&) override { std::abort(); }
  Vantor::Reference<ValueDisplay> display{new (Vantor::Heap{}) ValueDisplay()};
};

}  // namespace Plexa::Testing
