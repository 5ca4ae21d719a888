#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "instrument/engine/iComponent.h"

#include <cstdint>

namespace Sampler {

class Class;
class Group;
class Zone;

using ZoneList = Vantor::List<Zone, Vantor::ListPolicy<true, true>>;
/// The groups in their stored order, index 0 first. The list's own ends are
/// named from its far end (its GetFirst is the highest index), so the group
/// list hides them and names its ends by that order.
class GroupList : public Vantor::List<Group, Vantor::ListPolicy<true, true>> {
 public:
  /// The group at index 0, stored and walked first; null when empty.
  Group* GetFirstGroup() const noexcept;
  /// The group at the highest index, the one added last; null when empty.
  Group* GetLastGroup() const noexcept;
  Group* GetFirst() const noexcept = delete;
  Group* GetLast() const noexcept = delete;
};

/// The state of a sampler engine: its zones (samples made playable) and
/// groups (sets of sound settings the maps play), the voice pool and the
/// real-time processing. A persistent component of the engine module; the
/// lists hold a reference to each zone and group, in list order.
/// Implemented by ComponentImpl.
class Component : public Plexa::Engine::DynamicComponentOf<Nodal::Component>, public ZoneList, public GroupList {
  VANTOR_OBJECT_CLASS(Component, Nodal::Component, "Sampler::Component")

  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// A persistent component of access's module with no zones and no groups.
  Component(Nodal::Core::Access& access, Class& engineClass);

  Class& GetEngineClass() const noexcept { return *mClass; }
  /// The engine module's edit handle.
  Nodal::Core::Access& GetAccess() const noexcept { return *mAccess; }
  ZoneList& GetZones() noexcept { return *this; }
  const ZoneList& GetZones() const noexcept { return *this; }
  GroupList& GetGroups() noexcept { return *this; }
  const GroupList& GetGroups() const noexcept { return *this; }

  /// Undoable: the number of output buses in use (pins of the engine).
  virtual void SetNumOutput(std::uint32_t count) = 0;
  /// Undoable: the voices that may sound at once.
  virtual void SetPolyphony(std::uint32_t polyphony) = 0;
  virtual std::uint32_t GetPolyphony() const = 0;
  /// Any thread: every voice of the pool is choked before the events of the next block.
  virtual void Panic() = 0;
  /// Play and release from the user interface: handled in a later block.
  virtual void PlayNote(std::uint8_t key, float velocity) = 0;
  virtual void ReleaseNote(std::uint8_t key) = 0;
  virtual void PlayGroup(Group& group, float velocity) = 0;
  virtual void ReleaseGroup(Group& group) = 0;
  /// Asks for a new map of the current groups (the next refresh builds it).
  virtual void UpdateMap(Nodal::Core::Access& access) = 0;
  /// Audio thread: chokes every voice of every group of the current map.
  virtual void ChokeVoicesRT(Nodal::Core::Access& access) noexcept = 0;

 private:
  Nodal::Core::Access* mAccess;
  Class* mClass;
};

}  // namespace Sampler
