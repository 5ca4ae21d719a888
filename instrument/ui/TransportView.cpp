/*
 * Shows the state of a transport and passes presses and tempo edits on to it. Handlers change the
 * transport and leave the buttons alone; the listener then asks for an update, and OnUpdate reads
 * the whole state afresh. OnClock polls the tempo as well, so the field follows a change that
 * comes without a notification.
 */
#include "instrument/ui/TransportView.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"
#include "instrument/engine/Transport.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/ViewTexts.h"

#include <algorithm>
#include <cmath>

// The view's children, oldest first: the play group (restart, then play),
// the tempo field, the sync switch; each inline, near along x, fitting y.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

/// Window units of drag per beat per minute.
constexpr float kTempoSensitivity = 6.0f;
constexpr unsigned int kTempoDecimals = 1;

void PlaceInline(GLX::Object& child, GLX::Object& parent) {
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  child.SetParent(parent);
}

}  // namespace

struct TransportView::Private {
  /// Any transport change only asks for the update pass: it reads the state itself.
  static void OnNotification(TransportView& view, bool, float) { view.Update(); }
};

// The listener starts on mUnattached, which is declared before it and so is built first and
// destroyed last. AttachTransportListener is then handed the listener to connect it to the
// transport.
TransportView::TransportView(Engine::Transport& transport)
    : mTransport(transport), mListener(mUnattached, [this](bool playing, float position) {
        Private::OnNotification(*this, playing, position);
      }) {
  SetHint(mTempo, *HintFile::Retrieve(kPlexaHintsTxt), Key32("BPM"));
  transport.AttachTransportListener(mListener);
  mTempo.SetRange(kMinBpm, kMaxBpm, 0.0f);
  mTempo.SetPrecision(kTempoDecimals);
  mTempo.SetSensitivity(kTempoSensitivity);
  mTempo.SetDefault(kDefaultBpm);
  PlaceInline(mRestart, mPlayGroup);
  PlaceInline(mPlay, mPlayGroup);
  PlaceInline(mPlayGroup, *this);
  PlaceInline(mTempo, *this);
  PlaceInline(mSync, *this);
  EnableOnClock(true);
  // Asks for a first pass, as no notification has yet brought the transport's current state into
  // the controls.
  Update();
}

TransportView::~TransportView() = default;

Vantor::Reference<TransportView> TransportView::Create(Engine::Transport& transport) {
  return Vantor::Reference<TransportView>(*new (Vantor::Heap{}) TransportView(transport));
}

void TransportView::Restart() {
  if (mRestart.HasWindow()) mTransport->Restart();
}

// Under sync OnUpdate makes the play group exit, and without a window the button's command does
// nothing, even when called from outside the view.
void TransportView::TogglePlay() {
  if (mPlay.HasWindow()) mTransport->Play(!mTransport->IsPlaying());
}

void TransportView::OnClock(float) {
  const double tempo = mTransport->GetTempo();
  // Writing just on a change keeps the clock from overwriting, on every call, a value being
  // edited. The exact comparison is enough because the same stored number is read back; 2.0 beats
  // per second shows as 120.
  if (tempo == mShownTempo) return;
  mShownTempo = tempo;
  mTempo.SetValue(static_cast<float>(tempo * 60.0));
}

void TransportView::OnUpdate() {
  Vantor::Debug::Detail::Print(GLX::log, Vantor::Debug::kLogTrace, "TransportView::OnUpdate");
  const bool synced = mTransport->ExternalSyncEnabled();
  if (synced) {
    mTempo.Enable(false);
    GLX::Select(mSync, true);
    GLX::Exit(mPlayGroup, false);
  } else {
    // Set before the group enters, so that it appears with the right play state. The synced branch
    // skips this, as the group is leaving.
    GLX::Select(mPlay, mTransport->IsPlaying());
    mTempo.Enable(true);
    GLX::Select(mSync, false);
    GLX::Enter(mPlayGroup, GLX::kEnterFade | GLX::kEnterSize);
  }
  // Written on every pass, whatever mShownTempo holds: after a rejected entry the transport's
  // tempo is unchanged, so OnClock would not restore the field.
  mTempo.SetValue(mTransport->GetTempo() * 60.0f);
}

bool TransportView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseDown) return OnMouseDown(source);
  if (msg.GetID() == GLX::MsgID::kTransaction && &source == &mTempo) return OnTempoTransaction();
  return false;
}

bool TransportView::OnMouseDown(GLX::Object& source) {
  // Whichever button pressed: a secondary press has no menu here.
  if (&source == &mRestart) {
    Restart();
    return true;
  }
  if (&source == &mPlay) {
    TogglePlay();
    return true;
  }
  if (&source == &mSync) {
    // The switch is not selected here; OnUpdate does that from the transport's state.
    mTransport->EnableExternalSync(!mTransport->ExternalSyncEnabled());
    return true;
  }
  return false;
}

bool TransportView::OnTempoTransaction() {
  const double bpm = mTempo.GetValue();
  // Zero (or no number) is no tempo: the field shows the transport's again.
  if (bpm == 0.0 || std::isnan(bpm)) {
    Update();
    return true;
  }
  // NaN is turned away above because clamp would let it through. An entry of 0.4 or -3 becomes 1,
  // 1200 becomes 999.9, and 120 is sent as about 2 beats per second.
  mTransport->SetTempo(std::clamp(bpm, double{kMinBpm}, kMaxSentBpm) * kPerMinute);
  return true;
}

void TransportView::OnSetStyle(const GLX::Style& style) {
  auto& own = const_cast<GLX::Style&>(style);
  // The fallback for a child the style lacks, so each control is still given a style object. The
  // keys below must match the child names in the style.
  GLX::Style& none = *Vantor::Detail::NullInstance<GLX::Style>::instance;
  mRestart.SetStyle(own.QueryChildByID(Key32("Restart"), none));
  mPlay.SetStyle(own.QueryChildByID(Key32("Play"), none));
  mTempo.SetStyle(own.QueryChildByID(Key32("Tempo"), none));
  mSync.SetStyle(own.QueryChildByID(Key32("EXT"), none));
}

}  // namespace Plexa
