#include "audio/sampler/ComponentImpl.h"

#include "audio/sampler/Engine.h"

// The refresh, main thread, whenever the network re-connects the engine
// module. The audio thread may still play the previous map meanwhile: the
// refresh only builds and publishes, and frees what nothing but its own
// lists holds any more, so the audio thread never lets go of the last
// reference to a map, group or processor.

namespace Sampler {

void ComponentImpl::OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) {
  FeedRing();
  for (Group& group : GetGroups()) GroupImpl::Of(group).RefreshChanged();
  CollectDiscardedGroups();
  Map& map = GetEngine().OnCreateMap();
  CollectMaps();
  mHandlers[Nodal::kEventTypeClock] =
      (map.GetFlags() & Map::kWantsClock) != 0 ? &OnEventClock<true> : &OnEventClock<false>;
  function = &OnPrepareRt;
  data = &map;
}

void ComponentImpl::CollectDiscardedGroups() {
  for (Group* group = mDiscarded.GetFirstGroup(); group;) {
    Group* following = group->GetPrevious();
    if (!GroupImpl::Of(*group).HoldsVoices() && group->GetRetainCount() == 1) mDiscarded.Remove(*group);
    group = following;
  }
}

void ComponentImpl::CollectMaps() {
  if (mMaps.Empty()) return;
  for (unsigned int i = mMaps.GetSize() - 1; i-- > 0;)
    if (mMaps[i]->GetRetainCount() == 1) mMaps.Remove(i);
}

}  // namespace Sampler
