#include "instrument/ui/AnalysisProgress.h"

#include "audio/timestretch/Analysis.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Value.h"
#include "shell/Notifications.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;

constexpr Vantor::Key32 kProgress{"Progress"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The analysis under key in display's sample; null when there is none.
Chrona::Analysis* FindAnalysis(DSP::SampleDisplay& display, Vantor::Key32 key) {
  return Vantor::Data::Detail::Setter<Chrona::Analysis>::Get(display.GetSample(), key);
}

/// Ended once the worker says so, or once it reached the end.
bool IsDone(const Chrona::AnalysisProgress& progress) {
  return progress.finished.load() || progress.fraction.load() >= 1.0f;
}

bool HasBar(const DSP::SampleDisplay& display) {
  for (const GLX::Core::Object* child = display.GetFirst(); child; child = child->GetNext())
    if (child->IsA<GLX::Object>() && static_cast<const GLX::Object*>(child)->GetID() == kProgress) return true;
  return false;
}

/// Follows the analysis each frame; the style draws the Value in its bag.
class AnalysisProgressBar final : public GLX::Object {
  VANTOR_OBJECT_CLASS(AnalysisProgressBar, GLX::Object, "Plexa::AnalysisProgressBar")
 public:
  AnalysisProgressBar(DSP::SampleDisplay& display, Vantor::Key32 key)
      : mDisplay(static_cast<GLX::Core::Object&>(display)), mKey(key) {
    SetID(kProgress);
    Vantor::Data::Detail::Setter<GLX::Value>::Set(*this, Vantor::Key32(), mValue);
  }
  ~AnalysisProgressBar() override {
    // The value dies before the bag the base clears: take it out first.
    OnRemoveObject(Vantor::Data::Detail::Setter<GLX::Value>::AddressOf(Vantor::Key32()));
  }

  void OnClock(float) override {
    const Chrona::Analysis* analysis = Follows();
    const bool done = !analysis || IsDone(analysis->GetProgress());
    mValue.Set(done ? 1.0f : analysis->GetProgress().fraction.load());
    Realign();
    if (!done) return;
    ORV::ShowNotification(static_cast<GLX::Object&>(GetParent()), L"Analysis Complete");
    EnableOnClock(false);
    GLX::Exit(*this, true);
  }

 private:
  /// The analysis followed; null once the display or the analysis is gone.
  const Chrona::Analysis* Follows() {
    GLX::Core::Object& display = *mDisplay;
    if (!display.IsA<DSP::SampleDisplay>()) return nullptr;
    return FindAnalysis(static_cast<DSP::SampleDisplay&>(display), mKey);
  }

  Vantor::Detail::WeakReference<GLX::Core::Object> mDisplay;
  Vantor::Key32 mKey;
  GLX::Value mValue;
};

}  // namespace

void ShowAnalysisProgressBar(DSP::SampleDisplay& display, Vantor::Key32 key) {
  const Chrona::Analysis* analysis = FindAnalysis(display, key);
  if (!analysis || IsDone(analysis->GetProgress()) || HasBar(display)) return;
  auto* bar = new (Vantor::Heap{}) AnalysisProgressBar(display, key);
  bar->EnableMouse(false, false);
  bar->SetStyle(display.GetAppliedStyle().QueryChildByID(kProgress, NullStyle()));
  GLX::Enter(*bar, GLX::kEnterFade);
  bar->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  bar->SetParent(display);
  bar->EnableOnClock(true);
}

}  // namespace Plexa
