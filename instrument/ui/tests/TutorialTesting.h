#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/MainView.h"
#include "shell/PrefsDialog.h"

#include <cstdlib>
#include <string>

// What the guide's tests share: a main view of a fixed size whose
// preferences dialog the test makes, controls placed in it at given spots,
// and hint files made from text.

namespace Plexa::Testing {

/// A main view measured at a fixed size that lays out its float and
/// absolute children; only its preferences dialog and hint file are real.
class GuideView final : public MainView {
 public:
  explicit GuideView(Vantor::GLX::Size natural) : mNatural(natural) {}

  ORV::PrefsDialog& GetPrefsDialog() override { return *prefs; }
  const HintFile& GetHints() const override { return *hints; }
  void OnSetLayout(Vantor::Object& data, LayoutFn& accommodate, LayoutFn& align) override {
    MainView::OnSetLayout(data, accommodate, align);
    accommodate = &Measure;
  }

  Engine::Module& GetModule() const override { std::abort(); }
  void AddSidePane(Vantor::GLX::Style&, Vantor::GLX::Object&, HintFile&, Vantor::CStringView) override { std::abort(); }
  Quarry::View& GetDatabaseView() override { std::abort(); }
  FileBrowser& GetFileBrowser() override { std::abort(); }
  AssignmentEditor& GetAssignmentEditor() override { std::abort(); }
  ValueDisplay& GetValueDisplay() override { std::abort(); }
  void ShowSidePane(Vantor::GLX::Object&) override {}

  Vantor::Reference<ORV::PrefsDialog, false> prefs;
  Vantor::Reference<HintFile> hints{new (Vantor::Heap{}) HintFile()};

 private:
  static void Measure(Vantor::GLX::Core::Object& node, Vantor::Object&) {
    node.SetSize(static_cast<GuideView&>(node).mNatural);
  }

  Vantor::GLX::Size mNatural;
};

/// A control of size at position in parent, with the hint id of hints.
inline Vantor::GLX::Object& PlaceControl(Vantor::GLX::Object& parent, const Vantor::GLX::Rect& rect,
                                         const HintFile& hints, const char* id) {
  auto& control = *new (Vantor::Heap{}) Vantor::GLX::Object();
  control.SetAlignment(Vantor::GLX::kPositioningAbsolute, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationNear);
  Vantor::GLX::SetBounds(control, Vantor::Key32(), {rect.width, rect.height}, {rect.width, rect.height});
  control.SetPosition({rect.x, rect.y});
  control.SetParent(parent);
  SetHint(control, hints, Vantor::Key32(id));
  return control;
}

/// The hints of a sheet's text.
inline Vantor::Reference<HintFile> HintsOf(const std::string& sheet) {
  return HintFile::Parse(
      {reinterpret_cast<const unsigned char*>(sheet.data()), static_cast<unsigned int>(sheet.size())}, L"test");
}

}  // namespace Plexa::Testing
