#pragma once

#include "audio/network/Component.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/State.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/SamplerSelection.h"

#include <cstdint>

namespace Nodal::Matrix {
class Component;
}

namespace Sampler {

/// The modulation matrix of the focused group as a scrolling list: a row
/// per connection (MatrixView::Connection) and a last row whose popup adds
/// a modulator. The add row stays in sight: after the rows, or at the end
/// of what the view shows while they go on past it, in the room the list's
/// far padding keeps; a row it would cover is not shown. Every row edit reaches the same connection of each selected
/// group with the same source and destination. A vertical list (its flow
/// along y) gives each row an enable and a remove button; a horizontal one
/// moves both into the row's menus. A modulation source dropped on the view
/// adds a modulator without destination; dropped on a row, it becomes the
/// row's source.
///
/// The rows are rebuilt when the focus changes or its matrix or voice
/// effects (which name the effect destinations) count an edit; an amount
/// drag marks its own edits seen, so dragging rebuilds nothing. A row the
/// view would show only in part, or under a page arrow of its bar, is not
/// shown: a cut row reads as broken controls. Style ids:
/// "content" (the list), "item" (a row) with "Enable", "Source", "Slider",
/// "Dest" and "Remove", and "Add" (the add popup). Main thread.
class MatrixView : public Vantor::GLX::ScrollerType<Vantor::GLX::List> {
  VANTOR_OBJECT_CLASS(MatrixView, Vantor::GLX::ViewPort, "Sampler::MatrixView")
 public:
  class Connection;
  /// The row styles, by the child ids of "item".
  enum RowStyle : unsigned int { kRow, kEnable, kSource, kAmount, kDest, kRemove, kRowStyleCount };

  explicit MatrixView(Selection& selection);
  ~MatrixView() override;

  Selection& GetSelection() const noexcept { return *mSelection; }
  Vantor::GLX::List& GetList() const noexcept { return GetScrolled(); }
  Vantor::GLX::Popup& GetAddPopup() const noexcept { return *mAddPopup; }
  const Vantor::GLX::Style& GetRowStyle(RowStyle style) const noexcept { return *mStyles[style]; }

  /// An amount gesture on connection index of component begins: the rows
  /// stay as they are until it ends, and its edits make one undo step. A
  /// gesture still open (its end never came) ends first.
  void BeginAmountGesture(Nodal::Matrix::Component& component, unsigned int index);
  /// Writes value (-1..1) as the amount of the gesture's connections;
  /// returns the last amount written, 0 when none was.
  float PerformAmountGesture(float value);
  /// Closes the gesture's step and listens to the selection again.
  void EndAmountGesture();

  /// Rebuilds when the focus or what its rows show changed.
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;
  /// Shows the whole rows alone and the add row in sight, once the view or
  /// the rows changed: at the next clock the rows stand where the last
  /// frame laid them out.
  void OnClock(float seconds) override;
  /// Whether a dragged source belongs to the selection's engine.
  bool IsOwnSource(const Plexa::Control::DragSource& source) const;

 private:
  /// A change counter and the count last seen.
  struct Watcher {
    Vantor::Reference<Vantor::Object, false> holder;
    const Vantor::State* counter;
    unsigned int seen;

    void Watch(Vantor::Object* owner, const Vantor::State& watched) noexcept;
    bool Moved() const noexcept { return counter->GetChangeCount() != seen; }
  };

  void OnUpdateMap(Plexa::AbstractSelection::ChangeFlags flags);
  /// A style without the buttons' children, noted once rows show buttons.
  void NoteButtonStyles() const;
  void Rebuild();
  /// The next two clocks show the whole rows alone.
  void ShowWholeRowsSoon();
  /// Scrolls the newest row, laid out by the last frame, into view.
  void RevealNewestRow();
  /// Puts the add row where the rows end, or at the end of what the view
  /// shows while the rows go on past it; returns its start along the flow.
  float PlaceAddHolder(bool alongY);
  /// Whether the bar of the list's axis covers [start, end) of the view
  /// port's body with one of its shown parts, as a page arrow does.
  bool UnderBar(bool alongY, float start, float end) const;
  void Listen(bool on);
  /// Lets the gesture's records and step go.
  void ReleaseGesture();

  Vantor::Reference<Selection> mSelection;
  Vantor::SignalListener<Plexa::AbstractSelection::ChangeFlags> mListener;
  /// On the view's change signal: the rows' showing is due.
  Vantor::SignalListener<> mViewListener;
  /// Held, so that the watchers' counters outlive it.
  Vantor::Reference<Vantor::Object, false> mFocus;
  /// What a watcher watches when there is nothing to watch: it never changes.
  struct Unchanging final : Vantor::State {};
  Unchanging mUnchanging;
  Watcher mMatrixWatch;
  Watcher mEffectsWatch;
  Vantor::Reference<Vantor::GLX::Object> mAddHolder;
  Vantor::Reference<Vantor::GLX::Popup> mAddPopup;
  /// A source chosen from the add menu of a vertical list asks that the
  /// newest row shows; the rebuild it brings makes that due.
  enum : std::uint8_t { kRevealNone, kRevealAsked, kRevealDue };
  std::uint8_t mRevealPending = kRevealNone;
  /// Clocks left that show the whole rows alone.
  std::uint8_t mWholeRowsDue = 0;
  Vantor::Reference<Vantor::GLX::Style> mStyles[kRowStyleCount];
};

/// The modulation source a drag message (of id) carries; null for any other.
const Plexa::Control::DragSource* GetDraggedSource(Vantor::GLX::Msg& msg, Vantor::Key32 id);

}  // namespace Sampler
