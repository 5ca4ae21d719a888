/*
 * Builds a map as a snapshot of the component's groups, each retained by the constructor and
 * released by the destructor, and supplies the event operations that do nothing and the shared
 * null instance.
 */
#include "audio/sampler/Map.h"

#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"

namespace Sampler {

Map::Map(Component& component, std::uint8_t flags) : mFlags(flags) {
  mGroups.Reserve(component.GetGroups().GetCount());
  for (Group& group : component.GetGroups()) {
    group.Retain();
    mGroups.Append(&group);
    GroupImpl::Of(group).GetEngine().Prepare(group);
  }
  // Joining comes last, once the groups are in, so the list never gains a map that lacks them. The
  // cast needs component to be a ComponentImpl.
  static_cast<ComponentImpl&>(component).GetMaps().Append(Vantor::Reference<Map>(this));
}

Map::~Map() {
  for (Group* group : mGroups) group->Release();
}

void Map::OnClock(Groups, const Nodal::ClockEvent&) noexcept {}

void Map::OnNoteOn(Groups, const Nodal::ControlEvent&) noexcept {}

void Map::OnNoteOff(Groups, const Nodal::ControlEvent&) noexcept {}

void Map::OnTriggerGroup(Group&, const Nodal::ControlEvent&) noexcept {}

void Map::OnReleaseGroup(Group&, const Nodal::ControlEvent&) noexcept {}

namespace {
/// Every empty map reference names it: it plays nothing and is never freed.
ComponentImpl::NullMap gNullMap;
}  // namespace

}  // namespace Sampler

namespace Vantor::Detail {
template <>
Sampler::Map* NullInstance<Sampler::Map>::instance = &Sampler::gNullMap;
}  // namespace Vantor::Detail
