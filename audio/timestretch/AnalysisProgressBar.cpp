/*
 * Puts a progress bar on a sample display and lets it run itself from the frame clock.
 * ShowAnalysisProgressBar turns away a finished analysis or a display that already has a bar;
 * otherwise it builds, styles and parents one. From then on OnClock copies the worker's fraction
 * into the bar's value, until it sees the finished flag and starts the exit.
 */
#include "audio/timestretch/AnalysisProgressBar.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Value.h"

namespace Chrona {

namespace {

namespace GLX = Vantor::GLX;
using ValueSetter = Vantor::Data::Detail::Setter<GLX::Value>;

// One key serves as the bar's ID and as the name of its style child. HasBar searches for this ID,
// so a bar without it would not stop a second one.
constexpr Vantor::Key32 kProgress{0xA229981Au};
static_assert(kProgress == Vantor::Key32("Progress"));

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

bool HasBar(const DSP::SampleDisplay& display) {
  for (const GLX::Core::Object* child = display.GetFirst(); child; child = child->GetNext())
    if (child->IsA<GLX::Object>() && static_cast<const GLX::Object*>(child)->GetID() == kProgress) return true;
  return false;
}

/// Follows one analysis's progress pair, which it keeps alive; its style's
/// layers show the value in its bag.
class AnalysisProgressBar final : public GLX::Object {
  VANTOR_OBJECT_CLASS(AnalysisProgressBar, GLX::Object, "Chrona::AnalysisProgressBar")
 public:
  explicit AnalysisProgressBar(const Analysis& followed) : analysis(&followed), progress(followed.GetProgress()) {
    SetID(kProgress);
    ValueSetter::Set(*this, Vantor::Key32(), barValue);
  }
  ~AnalysisProgressBar() override {
    // The value dies before the bag the base clears: take it out first.
    OnRemoveObject(ValueSetter::AddressOf(Vantor::Key32()));
  }

  void OnClock(float) override {
    Realign();
    if (progress.finished.load()) {
      // The clock goes off first, so the exit is started once and not again on later frames.
      EnableOnClock(false);
      GLX::Exit(*this, true);
      return;
    }
    barValue.Set(progress.fraction.load());
  }

 private:
  Vantor::Reference<const Analysis> analysis;
  const AnalysisProgress& progress;
  GLX::Value barValue;
};

}  // namespace

void ShowAnalysisProgressBar(DSP::SampleDisplay& display, const Analysis& analysis) {
  if (analysis.GetProgress().finished.load() || HasBar(display)) return;
  auto* bar = new (Vantor::Heap{}) AnalysisProgressBar(analysis);
  bar->EnableMouse(false, false);
  bar->SetStyle(display.GetAppliedStyle().QueryChildByID(kProgress, NullStyle()));
  GLX::Enter(*bar, GLX::kEnterFade);
  bar->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  bar->SetParent(display);
  bar->EnableOnClock(true);
}

}  // namespace Chrona
