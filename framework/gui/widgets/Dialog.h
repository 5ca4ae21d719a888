#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/system/Window.h"

namespace Vantor::GLX {

class Style;

/// A dialog box: a zone of three stacked parts, a header showing the
/// title, a body for the content (vertical, clipping) and a footer for
/// buttons, styled by the dialog style's children "header", "body" and
/// "footer". Application dialogs derive from it and fill body and footer.
///
/// Made with a host, it is an overlay: Show floats it centred over the
/// host, the first frame with a host larger than a pixel places it there
/// absolutely, and from then on its title moves it and its edges resize it,
/// inside the host. Made without, it is the content of a platform window
/// of its own, centred on the main screen at every Show. Main thread only.
class Dialog : public Zone {
  VANTOR_OBJECT_CLASS(Dialog, Zone, "GLX::Dialog")
 public:
  /// An overlay over host.
  Dialog(Object& host, WStringView title);
  /// A dialog in a window of its own.
  explicit Dialog(WStringView title);
  ~Dialog() override;

  Object& GetHeader() noexcept { return mHeader; }
  Object& GetBody() noexcept { return mBody; }
  Object& GetFooter() noexcept { return mFooter; }
  /// The null window for an overlay.
  System::Window& GetPlatformWindow() const noexcept { return *mPlatform; }

  void Show();
  /// An overlay gives the focus back to its host first.
  void Hide();
  void Toggle();
  /// An overlay while attached; a window dialog while its window is not hidden.
  bool IsVisible() const;

  void OnSetStyle(const Style& style) override;
  /// Starts the clock that places an overlay once its host has a size.
  void OnAttachWindow() override;
  void OnClock(float seconds) override;

  /// Brings object to the front of its siblings when the focus is inside it.
  static void OnFocusNotification(Core::Object& object);

 private:
  void Init(WStringView title);
  bool IsOverlay() const noexcept;
  /// Gives the dialog the focus unless the focus is in it already.
  void TakeFocus();

  Object mHeader;
  Object mBody;
  Object mFooter;
  Reference<System::Window> mPlatform;
  /// The null object for a window dialog, and once the host is gone.
  Vantor::Detail::WeakReference<Core::Object> mHost;
  bool mCentrePending = false;
};

}  // namespace Vantor::GLX
