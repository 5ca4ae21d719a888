#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Plexa {

namespace Engine {
class Module;
}
class Instance;

/// What the plug-in instance asks of the application views, the unit above
/// it, which registers its answers at start-up. Until then the null views
/// answer: an empty version text and the null GUI object for an editor.
class Views {
 public:
  virtual ~Views() = default;

  /// The text of a packed version number.
  virtual Vantor::CString GetVersionString(unsigned int version) const = 0;
  /// The root view of one editor window of instance, framing the editor
  /// page of module. Main thread, while the GUI library lives.
  virtual Vantor::Reference<Vantor::GLX::Object> CreateMainView(Instance& instance, Engine::Module& module) const = 0;
  /// Registers the record-store extensions of the views once the record
  /// store and the cloud locator run; the null views register nothing.
  virtual void RegisterExtensions() const {}
};

/// The registered views, or the null views.
const Views& GetViews() noexcept;
/// Makes views (in static storage) the registered ones and returns the
/// views it replaces. Main thread, at start-up.
const Views& RegisterViews(const Views& views) noexcept;

}  // namespace Plexa
