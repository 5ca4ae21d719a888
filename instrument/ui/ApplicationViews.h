#pragma once

#include "instrument/app/Views.h"

namespace Plexa {

/// The application views' answers to the plug-in instance.
class ApplicationViews final : public Views {
 public:
  /// Makes them the instance's views. Main thread, at start-up, before the
  /// first instance.
  static void Register() noexcept;

  Vantor::CString GetVersionString(unsigned int version) const override;
  /// A new MainView.
  Vantor::Reference<Vantor::GLX::Object> CreateMainView(Instance& instance, Engine::Module& module) const override;
  /// The shop.
  void RegisterExtensions() const override;
};

}  // namespace Plexa
