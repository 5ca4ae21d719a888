#pragma once

#include "framework/core/Reference.h"
#include "framework/core/State.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Vector.h"

namespace Nodal {
class Network;
}

namespace Plexa {

class Instance;

/// The side pane that lists the undo history of one instance's network:
/// row 0 is the newest step, the last row "Init", the state shown now is
/// the selected row, and the steps above it (undone, redoable) are drawn
/// disabled. Clicking a row undoes or redoes up to it; "Clear" forgets every
/// step. It keeps no history of its own: the clock watches the network's
/// change counter and every update reads the history anew, so undo by menu
/// or key shows here too. Make one per main view for its instance. Main
/// thread only.
class HistoryView : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(HistoryView, Vantor::GLX::Object, "Plexa::HistoryView")
 public:
  using List = Vantor::GLX::ScrollerType<Vantor::GLX::Vector>;

  explicit HistoryView(Instance& instance);
  ~HistoryView() override;

  void OnClock(float seconds) override;
  /// Counts, size and the selected row, from the history as it is now.
  void OnUpdate() override;
  /// A selection request from the list steps the history to that row.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// Empties the history and tells every view of the network.
  void Clear();

  const Vantor::GLX::Object& GetCountLabel() const noexcept { return *mCount; }
  const Vantor::GLX::Object& GetSizeLabel() const noexcept { return *mSize; }
  Vantor::GLX::Vector& GetList() const noexcept { return mList->GetScrolled(); }
  Vantor::GLX::Button& GetClearButton() const noexcept { return *mClear; }

 private:
  Vantor::GLX::Object& OnCreateRow(unsigned int row);
  /// Undoes or redoes until the current state is the one row shows.
  void StepTo(unsigned int row);

  Instance& mInstance;
  Nodal::Network& mNetwork;
  Vantor::State::Monitor mNetworkMonitor;
  Vantor::Reference<Vantor::GLX::Object> mHeader;
  Vantor::Reference<Vantor::GLX::Object> mCount;
  Vantor::Reference<Vantor::GLX::Object> mSpacer;
  Vantor::Reference<Vantor::GLX::Object> mSize;
  Vantor::Reference<List, false> mList;
  Vantor::Reference<Vantor::GLX::Object> mFooter;
  Vantor::Reference<Vantor::GLX::Button> mClear;
  /// Raised while the view selects a row itself.
  bool mUpdating = false;
};

}  // namespace Plexa
