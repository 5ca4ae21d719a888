/*
 * Gives tests a MainView that can answer for its module alone: the other overrides abort the
 * process, so a test that strays into panes, browsers or dialogs stops there instead of going on
 * with a made-up object.
 */
#pragma once

#include "instrument/engine/Module.h"
#include "instrument/ui/MainView.h"

#include <cstdlib>

namespace Plexa::Testing {

/// A main view of one engine module and nothing else it is asked for.
class ModuleView final : public MainView {
 public:
  explicit ModuleView(Engine::Module& module) : mModule(&module) {}
  Engine::Module& GetModule() const override { return *mModule; }
  const HintFile& GetHints() const override { std::abort(); }
  void AddSidePane(Vantor::GLX::Style&, Vantor::GLX::Object&, HintFile&, Vantor::CStringView) override { std::abort(); }
  Quarry::View& GetDatabaseView() override { std::abort(); }
  FileBrowser& GetFileBrowser() override { std::abort(); }
  AssignmentEditor& GetAssignmentEditor() override { std::abort(); }
  ValueDisplay& GetValueDisplay() override { std::abort(); }
  ORV::PrefsDialog& GetPrefsDialog() override { std::abort(); }
  void ShowSidePane(Vantor::GLX::Object&) override { std::abort(); }

 private:
  // A counted reference, so the module lives at least as long as the view.
  Vantor::Reference<Engine::Module> mModule;
};

}  // namespace Plexa::Testing
