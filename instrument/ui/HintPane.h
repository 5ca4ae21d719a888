#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/HintFile.h"

namespace Plexa {

/// The global setting that switches the hint panes of every editor window:
/// one byte, bit 0 set to show hints; shown while absent.
inline constexpr Vantor::Key32 kShowHints{"ShowHints"};

/// The info bubble of an editor window: it shows the hint of whatever is
/// under the mouse in its own window, or of that object's nearest hinted
/// ancestor, and fades out when there is none. It never takes the mouse.
/// Enable stores the choice in the global settings, and every pane of the
/// process follows it from there. Needs the shell library for its whole
/// life, and the framework styles (Styles.h) when it is made. Main thread only.
class HintPane : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(HintPane, Vantor::GLX::Object, "Plexa::HintPane")
 public:
  /// What a shown hint fades to.
  static constexpr float kOpacity = 0.8f;

  /// Transparent; shows hints unless the setting says not to.
  HintPane();
  ~HintPane() override;

  /// Stores on as the setting; the panes change at their next update.
  static void Enable(bool on);
  bool Enabled() const noexcept { return mEnabled; }
  /// The entry being shown, or null.
  const HintFile::Entry* GetCurrentHint() const noexcept { return mHint; }

  void OnUpdate() override;

 private:
  /// The hint of object or of its nearest hinted ancestor when object is in
  /// this pane's window; null otherwise. file gets the file it is in.
  const HintFile::Entry* HintUnder(Vantor::GLX::Core::Object& object, Vantor::Reference<HintFile>& file);
  void OnMouseOverEvent(Vantor::GLX::Core::Object& object);
  void OnUpdateHint(unsigned int notification);
  /// Keeps hint and its file; true when it differs from the one shown.
  bool Show(const HintFile::Entry* hint, Vantor::Reference<HintFile>& file);
  void FadeOut();

  /// Where the mouse-over listener waits while the pane is disabled.
  Vantor::Signal<Vantor::GLX::Core::Object&> mDisconnected;
  Vantor::SignalListener<Vantor::GLX::Core::Object&> mMouseOverListener;
  bool mEnabled = true;
  Vantor::SignalListener<unsigned int> mSettingsListener;
  const HintFile::Entry* mHint = nullptr;
  /// Keeps mHint valid when the object that carried it goes with its file.
  Vantor::Reference<HintFile> mHintFile;
};

}  // namespace Plexa
