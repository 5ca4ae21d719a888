#include "instrument/ui/Tutorial.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/layers/GraphicLayer.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/TutorialPrivate.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/PrefsDialog.h"

// A guide's life: made, it waits in its main view's bag (Start polls each
// frame); started, it is the main view's child and the bag lets it go; at
// its end Finish lets it exit and detach, and the main view's release ends it.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

using GuideSetter = Vantor::Data::Detail::Setter<Tutorial, true>;

GLX::Style& TutorialChild(Key32 name) {
  auto& tutorial = const_cast<GLX::Style&>(StyleOrNull(StyleID::kTutorial));
  return tutorial.QueryChildByID(name, *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

}  // namespace

bool Tutorial::ShouldView() {
  if (!ORV::Library::Exists()) return true;
  return ORV::ReadBoolSetting(ORV::global->GetSettings(), kShowQuickStart, true);
}

Tutorial::Tutorial(MainView& view, bool force)
    : mView(&view),
      mPrefs(&view.GetPrefsDialog()),
      mForce(force),
      mExit(Vantor::WString(kExitLabel)),
      mClockStep(&Private::Start),
      mClock(mIdleClock, [this](float) { mClockStep(*this); }) {
  mExit.SetStyle(TutorialChild(Key32("Skip")));
  GLX::SetOpacity(mExit, Vantor::kZeroKey, 0.0f, GLX::Detail::CStyle::kRenderAuto);
  Private::GetHighlight(*this);
  GLX::SetGraphicLayerRedrawFn(*this, &Private::Renderer::OnAlign, Key32());
  SetStyle(StyleOrNull(StyleID::kTutorial));
  GLX::SkipExit(*this, false);
  GLX::Core::desktop->ConnectOnClock(mClock);
  GuideSetter::Set(view, Key32(), *this);
}

Tutorial::~Tutorial() = default;

void Tutorial::RegisterHintFile(const HintFile& file) {
  mHintFiles.Append(Vantor::Reference<HintFile>(const_cast<HintFile&>(file)));
  for (const HintFile::Entry& entry : file.GetEntries()) {
    const Vantor::Flags<std::uint8_t> flags = entry.Get<HintFile::kFlags>();
    if (!flags.Has(HintFile::kTutorialStep)) continue;
    const Key32 id = entry.Get<HintFile::kID>();
    if (flags.Has(HintFile::kMandatoryStep))
      mSteps.Insert(mMandatoryCount++, id);
    else
      mSteps.Append(id);
  }
}

bool Tutorial::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() != GLX::MsgID::kMouseDown) return false;
  if (source.GetID() == kOKID)
    Private::Next(*this);
  else if (&source == &mExit)
    Private::End(*this);
  // Taken either way: no press inside the guide reaches the main view.
  return true;
}

void Tutorial::Private::Start(Tutorial& guide) {
  // Waits for a main view on screen and the preferences dialog closed.
  if (guide.HasWindow() || !guide.mView->HasWindow() || guide.mPrefs->HasWindow()) return;
  guide.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  guide.SetParent(*guide.mView);
  ReleaseFromView(guide);
  GLX::Enter(guide, GLX::kEnterFade);
  Next(guide);
}

void Tutorial::Private::End(Tutorial& guide) {
  if (ORV::Library::Exists()) ORV::StoreBoolSetting(ORV::global->GetSettings(), kShowQuickStart, false);
  guide.mClockStep = &Finish;
  GLX::Core::desktop->ConnectOnClock(guide.mClock);
}

void Tutorial::Private::Finish(Tutorial& guide) {
  if (!guide.HasWindow()) {
    // Never started: the main view's reference is the last.
    ReleaseFromView(guide);
    return;
  }
  guide.mIdleClock.Add(guide.mClock);
  GLX::Exit(guide, true);
}

void Tutorial::Private::ReleaseFromView(Tutorial& guide) {
  guide.mView->OnRemoveObject(GuideSetter::AddressOf(Key32()));
}

void Tutorial::Private::ShowExitButton(Tutorial& guide) {
  GLX::Button& exit = guide.mExit;
  GLX::Play(exit, Vantor::kZeroKey, GLX::CreateFade(exit, Vantor::kZeroKey, 0.0f, 1.0f, kFadeSeconds, GLX::kEaseIn));
  exit.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationFar);
  exit.SetParent(guide);
}

}  // namespace Plexa
