#pragma once

#include "audio/network/Event.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace DSP {
class Sample;
}

namespace Sampler {

class Component;
class Group;

/// Which groups the notes play: the product derives its maps and the engine
/// builds a new one (OnCreateMap) whenever the component refreshes. A map
/// holds the groups that existed when it was built, so it stays valid for
/// the audio thread until it is replaced. The event operations run on the
/// audio thread and do nothing by default.
class Map : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Map, Vantor::Object, "Sampler::Map")
 public:
  using Groups = Vantor::ArrayViewOfType<Group* const>;

  /// Map flag bit 0: the map wants clock events.
  static constexpr std::uint8_t kWantsClock = 1;

  /// Takes every group of component (list order, each retained, each
  /// group's playback engine prepared for it) and joins component's list of
  /// maps, which holds it.
  Map(Component& component, std::uint8_t flags);
  /// Releases the groups.
  ~Map() override;

  /// Whether sample is one of the map's.
  virtual bool CheckOwnership(const DSP::Sample* sample) const = 0;
  virtual void OnClock(Groups groups, const Nodal::ClockEvent& event) noexcept;
  virtual void OnNoteOn(Groups groups, const Nodal::ControlEvent& event) noexcept;
  virtual void OnNoteOff(Groups groups, const Nodal::ControlEvent& event) noexcept;
  virtual void OnTriggerGroup(Group& group, const Nodal::ControlEvent& event) noexcept;
  virtual void OnReleaseGroup(Group& group, const Nodal::ControlEvent& event) noexcept;

  std::uint8_t GetFlags() const noexcept { return mFlags; }
  Groups GetGroups() const noexcept { return {mGroups.GetData(), mGroups.GetSize()}; }

 protected:
  /// A map of no component and no group: the shared null map's.
  Map() noexcept : mFlags(0) {}

 private:
  std::uint8_t mFlags;
  Vantor::Array<Group*> mGroups;
};

}  // namespace Sampler

namespace Vantor::Detail {
/// What an empty map reference names: plays nothing, owns the null sample only.
template <>
Sampler::Map* NullInstance<Sampler::Map>::instance;
}  // namespace Vantor::Detail
