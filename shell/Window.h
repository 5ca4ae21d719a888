#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Window.h"

// The editor window's state, kept under WindowState in the instance's
// settings (so it travels with the plug-in state and the standalone
// application's last state); 17 bytes, little-endian:
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------
//   0       1     display mode: 1 windowed, 2 full screen
//   1       4     x of the windowed position, a float
//   5       4     y of the windowed position, a float
//   9       4     width of the windowed size, a float
//   13      4     height of the windowed size, a float
//
// A record cut short, or one with a number that is not finite, is not used;
// a mode other than 2 opens windowed.

namespace ORV {

class Instance;

/// The instrument's editor window: the GUI window the shell shows the
/// product's view in. It follows the display mode and the windowed position
/// and size the platform reports, and stores them in the instance's settings
/// when it goes, so that the instance's next editor opens where this one was
/// left. Closing it quits the standalone application. The platform window
/// holds it; the instance outlives it. Main thread only.
class Window final : public Vantor::GLX::Window {
  VANTOR_OBJECT_CLASS(Window, Vantor::GLX::Window, "ORV::Window")
 public:
  static constexpr Vantor::Key32 kWindowState{"WindowState"};
  static constexpr unsigned int kStateSize = 17;
  /// Where a window without a stored state opens.
  static constexpr Vantor::GLX::Point kDefaultPosition{128, 64};

  /// The open editors of every instance of the process.
  static unsigned int st_editors;

  /// The editor of instance on platform, for view. While it lives,
  /// animations run only if they did before and the global setting
  /// Animations allows them. When the IDE is on and view does not hold the
  /// flag Console false, the IDE's debug console opens with it; closing the
  /// console switches the IDE off.
  Window(Vantor::System::Window& platform, Vantor::GLX::Library& library, Instance& instance,
         const Vantor::GLX::Object& view);
  /// Stores the state in the instance's settings.
  ~Window() override;

  /// Shows view, titled with the product's name: windowed at
  /// kDefaultPosition with the view's natural size, or as the stored state
  /// says, all of it when resizable, else only its position. A stored side
  /// shorter than the view's natural size is refused. The null object shows
  /// an empty window.
  void Show(Vantor::GLX::Object& view, bool resizable);

  /// Windowed: records the mode, position and size; full screen: only the
  /// mode, keeping the last windowed rectangle; minimised: nothing.
  void OnSetRect(Vantor::System::WindowDisplay mode, const Vantor::System::Rect<int>& rect, int density) override;
  /// Quits the standalone application; a plug-in's editor stays.
  void OnClose() override;

 private:
  /// Takes the stored state, when it is sound: all of it or only its position.
  void TakeStoredState(bool resizable);
  void StoreState() const;

  Instance& mInstance;
  Vantor::GLX::AnimationScope mAnimations;
  Vantor::System::WindowDisplay mMode = Vantor::System::kWindowMinimised;
  Vantor::GLX::Point mPosition{};
  Vantor::GLX::Size mSize{};
  /// The IDE's debug console while this window shows it, else the null object.
  Vantor::Reference<Vantor::Object> mConsole;
};

}  // namespace ORV
