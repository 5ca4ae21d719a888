/*
 * Refreshes what the main view shows on each update, draining the network's queued messages, and
 * carries out postponed window changes on a single clock.
 */
#include "instrument/ui/MainViewImpl.h"
#include "shell/Notifications.h"

namespace Plexa {

void MainViewImpl::OnUpdate() {
  MainView::OnUpdate();
  Nodal::Network& network = mInstance->GetNetwork();
  mRedo.Select(network.CanRedo());
  mUndo.Select(network.CanUndo());
  mInfo.Select(mHintPane.Enabled());
  for (Vantor::WString text = network.GetNextMessage(); !text.Empty(); text = network.GetNextMessage())
    ORV::ShowNotification(*mEditor, text.GetView());
  mEditor->Update();
}

void MainViewImpl::OnClock(float) {
  EnableOnClock(false);
  if (mWindowGrowPending) GrowWindowToView();
  mWindowGrowPending = false;
  if (!mPlayerViewPending) return;
  // Cleared first: while it is set, EncodeSession writes kPlayerView whatever mLayoutFlags holds.
  mPlayerViewPending = false;
  TogglePlayerView();
}

}  // namespace Plexa
