#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/system/AudioPlugin.h"
#include "shell/GlobalSettings.h"
#include "shell/Instance.h"
#include "shell/tests/ShellTesting.h"

#include <functional>
#include <string>

namespace ORV::Testing {

/// A host that is not an AudioPlugin (a shell library needs an instance,
/// the instance a host).
class BareHost final : public Vantor::System::Instance {};

/// The product of the shell tests: id 7, "Kerf" by "Orvane".
class TestInstance final : public ORV::Instance {
 public:
  static constexpr unsigned int kProductID = 7;

  static constexpr Vantor::Key32 kHeldKey{"Engine"};

  explicit TestInstance(Vantor::System::Instance& host, bool hasEditor = true)
      : ORV::Instance(host, kProductID, Vantor::WStringView(L"Orvane"), Vantor::WStringView(L"Kerf"), hasEditor),
        mListener(GetSettings(), [this](unsigned int code) { OnSettings(code); }) {}

  /// What makeView makes; the null object (an empty editor) without one.
  Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() override {
    ++viewsMade;
    return makeView ? makeView() : Vantor::Reference<Vantor::GLX::Object>();
  }

  /// Makes the editor's view, while the GUI library lives.
  std::function<Vantor::Reference<Vantor::GLX::Object>()> makeView;
  /// OnCreateEditor calls: one per editor opening.
  unsigned int viewsMade = 0;

  /// When set, the instance stands for a product that keeps state outside
  /// its settings, as an engine does: held goes into them under kHeldKey
  /// when they are encoded and is taken back when they are decoded, where
  /// "refused" is taken and then refused, like a restore that fails half way.
  bool keepsState = false;
  std::string held = "initial";

 private:
  void OnSettings(unsigned int code) {
    if (!keepsState) return;
    if (code == Vantor::File::PropertySet::kPropertiesEncoding)
      StoreSetting(GetSettings(), kHeldKey, Vantor::Array<unsigned char>(View(held)));
    if (code != Vantor::File::PropertySet::kPropertiesDecoded) return;
    const ORV::Bytes* stored = FindSetting(GetSettings(), kHeldKey);
    if (!stored) return;
    held = AsString(stored->GetValue());
    if (held == "refused") RefuseState();
  }
  Vantor::SignalListener<unsigned int> mListener;
};

/// A new test instance, the caller's to retain.
inline TestInstance& MakeInstance(Vantor::System::Instance& host, bool hasEditor = true) {
  return *new (Vantor::Heap{}) TestInstance(host, hasEditor);
}

}  // namespace ORV::Testing
