#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "instrument/ui/HintFile.h"

namespace ORV {
class PrefsDialog;
}

namespace Plexa {

class MainView;

/// The quick-start guide: an overlay over a main view that walks the user
/// through the hinted controls whose hints are guide steps. Each step dims
/// the view but for an ellipse around its control, rings the control and
/// shows its hint in a frame with an "OK" button; "Exit QuickStart Guide"
/// ends it early. It waits while the preferences dialog is open, and once
/// it ends (either way) it records that it need not open again unforced.
///
/// It keeps itself alive: the main view holds it until it starts, then as a
/// child until its exit. Register the hint files in guide order right after
/// making it; the first frame with the dialog closed starts it.
///
///   if (force || Tutorial::ShouldView()) {
///     Tutorial& guide = *new (Vantor::Heap{}) Tutorial(view, force);
///     guide.RegisterHintFile(pageHints);
///     guide.RegisterHintFile(view.GetHints());
///   }
///
/// Main thread only, driven by the desktop's clock.
class Tutorial : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Tutorial, Vantor::GLX::Object, "Plexa::Tutorial")
 public:
  struct Private;

  /// One byte in the shell's global settings, read through bit 0; true when absent.
  static constexpr Vantor::Key32 kShowQuickStart{"ShowQuickStart"};
  /// The ID of a step's ring; no hint file uses it.
  static constexpr Vantor::Key32 kTargetID{"Plexa::Tutorial::Target"};
  static constexpr Vantor::Key32 kFrameID{"Frame"};
  static constexpr Vantor::Key32 kOKID{"OK"};
  static constexpr wchar_t kExitLabel[] = L"Exit QuickStart Guide";

  /// Whether an unforced guide should open.
  static bool ShouldView();

  /// A waiting guide over view; force (the user asked for it) shows the
  /// exit button from the first step.
  Tutorial(MainView& view, bool force);
  ~Tutorial() override;

  /// Retains file and adds its steps: mandatory ones after the mandatory
  /// steps so far, optional ones at the end.
  void RegisterHintFile(const HintFile& file);

  /// The hint IDs in guide order.
  const Vantor::Array<Vantor::Key32>& GetSteps() const noexcept { return mSteps; }
  unsigned int GetMandatoryCount() const noexcept { return mMandatoryCount; }
  /// How many steps have started.
  unsigned int GetStepIndex() const noexcept { return mStepIndex; }
  Vantor::GLX::Button& GetExitButton() noexcept { return mExit; }

  /// Takes every mouse-down: "OK" goes on, the exit button ends the guide.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  MainView* mView;
  ORV::PrefsDialog* mPrefs;
  Vantor::Array<Vantor::Reference<HintFile>> mHintFiles;
  bool mForce;
  unsigned int mStepIndex = 0;
  unsigned int mMandatoryCount = 0;
  Vantor::Array<Vantor::Key32> mSteps;
  Vantor::GLX::Button mExit;
  /// Where the clock listener waits while disconnected.
  Vantor::Signal<float> mIdleClock;
  /// The clock's step: starting, then finishing.
  void (*mClockStep)(Tutorial& guide);
  Vantor::SignalListener<float> mClock;
};

}  // namespace Plexa
