#pragma once

namespace Sampler {

class Engine;
class ComponentImpl;

/// While one lives, moving the groups of engine leaves the module's
/// component order to its end, which sends every group's components to the
/// top once, in group order: the order each move would have left. A
/// re-slice that moves every group pays one pass instead of one per move.
/// Nothing may read the component order meanwhile (a state, a module
/// record). Scopes nest. Main thread.
class GroupOrder {
 public:
  explicit GroupOrder(Engine& engine) noexcept;
  ~GroupOrder();
  GroupOrder(const GroupOrder&) = delete;
  GroupOrder& operator=(const GroupOrder&) = delete;

 private:
  ComponentImpl& mComponent;
};

}  // namespace Sampler
