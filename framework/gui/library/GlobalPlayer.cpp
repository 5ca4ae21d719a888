#include "framework/gui/library/GlobalPlayer.h"

#include "framework/gui/library/Library.h"

namespace Vantor::GLX::Detail {

GlobalPlayer::GlobalPlayer() : mListener(mUnconnected, [this](float seconds) { Tick(seconds); }) {
  mUnconnected.Remove(mListener);
}

void GlobalPlayer::ReleaseAll() noexcept {
  Leave();
  // The map is emptied first, so an animation that ends meanwhile finds it
  // consistent.
  Active active(std::move(mActive));
  for (auto& entry : active) entry.value = nullptr;
}

void GlobalPlayer::Add(Animation& animation) {
  Leave();
  Core::desktop->ConnectOnClockFirst(mListener);
  mActive.Retrieve(&animation) = &animation;
}

void GlobalPlayer::Tick(float seconds) {
  for (unsigned int i = mActive.GetSize(); i-- > 0;) {
    if (i >= mActive.GetSize()) continue;
    Animation& animation = *mActive[i].value;
    if (animation.GetRetainCount() < 2 || !animation.Process(seconds)) RemoveEntry(&animation);
  }
  st_nactive = mActive.GetSize();
  if (st_nactive == 0) Leave();
}

void GlobalPlayer::RemoveEntry(const Animation* animation) noexcept {
  const unsigned int position = mActive.Search(animation);
  if (position == Active::kNotFound) return;
  // The entry goes before the animation may: its destructor may play others.
  const Reference<Animation, false> last(mActive[position].value);
  mActive.Remove(position);
}

void GlobalPlayer::Leave() noexcept {
  if (auto* list = mListener.GetList()) list->Remove(mListener);
}

GlobalPlayer& GetPlayer() noexcept { return library->GetPlayer(); }

}  // namespace Vantor::GLX::Detail
