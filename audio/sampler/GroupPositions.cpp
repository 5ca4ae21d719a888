#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"

// Where the groups stand in the group list, without counting from an end
// for every record: a gesture that places every group in turn (a re-slice)
// finds each one a step or two from the group it placed before.

namespace Sampler {

namespace {

unsigned int Distance(unsigned int a, unsigned int b) noexcept { return a > b ? a - b : b - a; }

}  // namespace

std::uint16_t ComponentImpl::PositionOf(const Group& group) noexcept {
  const GroupList& groups = GetGroups();
  // Four walkers: up and down from the known group, down from the last group, up from the first.
  const Group* up = mKnown;
  const Group* down = mKnown;
  const Group* top = groups.GetLastGroup();
  const Group* bottom = groups.GetFirstGroup();
  unsigned int upAt = mKnownPosition, downAt = mKnownPosition, topAt = groups.GetCount() - 1, bottomAt = 0;
  while (up || down || top || bottom) {
    unsigned int found = 0;
    if (up == &group)
      found = upAt;
    else if (down == &group)
      found = downAt;
    else if (top == &group)
      found = topAt;
    else if (bottom == &group)
      found = bottomAt;
    else {
      if (up) up = up->GetPrevious(), ++upAt;
      if (down) down = down->GetNext(), --downAt;
      if (top) top = top->GetNext(), --topAt;
      if (bottom) bottom = bottom->GetPrevious(), ++bottomAt;
      continue;
    }
    mKnown = const_cast<Group*>(&group);
    mKnownPosition = found;
    return static_cast<std::uint16_t>(found);
  }
  // Not listed: past the end, as counting the whole list finds it.
  return static_cast<std::uint16_t>(groups.GetCount());
}

Group& ComponentImpl::GroupAt(unsigned int position) noexcept {
  GroupList& groups = GetGroups();
  const unsigned int last = groups.GetCount() - 1;
  Group* at = groups.GetFirstGroup();
  unsigned int from = 0;
  if (last - position < position) at = groups.GetLastGroup(), from = last;
  if (mKnown && Distance(mKnownPosition, position) < Distance(from, position)) at = mKnown, from = mKnownPosition;
  for (; from < position; ++from) at = at->GetPrevious();
  for (; from > position; --from) at = at->GetNext();
  return *at;
}

void ComponentImpl::MoveGroup(Group& group, std::uint32_t position) noexcept {
  GroupList& groups = GetGroups();
  if (group.GetList() != &groups) {
    group.Vantor::Item<Group, Vantor::ListPolicy<true, true>>::SetIndex(position);
    return;
  }
  const unsigned int last = groups.GetCount() - 1;
  const unsigned int from = PositionOf(group);
  if (position >= last) {
    groups.Add(group);
    mKnownPosition = last;
    return;
  }
  if (position == from) return;
  // The group takes the place of the one standing there once it has left.
  groups.AddNext(group, GroupAt(position < from ? position : position + 1));
  mKnown = &group;
  mKnownPosition = position;
}

void ComponentImpl::ForgetPosition(const Group& group) noexcept {
  if (mEdited == &group) mEdited = nullptr;
  if (mKnown != &group) {
    mKnown = nullptr;
    return;
  }
  // The group below keeps its position; the one above takes the group's.
  if (Group* below = group.GetNext()) {
    mKnown = below;
    --mKnownPosition;
  } else {
    mKnown = group.GetPrevious();
  }
}

GroupImpl* ComponentImpl::FindGroup(std::uint16_t id) noexcept {
  if (mEdited && mEdited->GetIndex() == id && mEdited->GetList() == &GetGroups()) return mEdited;
  for (Group& group : GetGroups())
    if (group.GetIndex() == id) return &GroupImpl::Of(group);
  return nullptr;
}

}  // namespace Sampler
