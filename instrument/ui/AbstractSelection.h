#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Flags.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectClass.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/State.h"

#include <cstdint>

namespace Plexa {

/// The user's selection in an editor: an ordered set of objects, each at
/// most once, whose last element is the focus. Views connect to it as a
/// signal of change flags (bit 0: membership or focus changed) and compare
/// its change counter; a BulkAction on the stack folds every change made
/// while it lives into one notification at its end. A derived selection
/// says which objects may be selected (OnValidate, asked again after
/// Invalidate at the next query), what happens when it empties (OnClear)
/// and where a selected object keeps a component (OnGetComponent).
/// Changes do not revalidate; queries do, and may notify. Main thread.
class AbstractSelection : public Vantor::Object,
                          public Vantor::Signal<Vantor::Flags<std::uint32_t>>,
                          public Vantor::State {
  VANTOR_OBJECT_CLASS(AbstractSelection, Vantor::Object, "Plexa::AbstractSelection")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;
  using ChangeFlags = Vantor::Flags<std::uint32_t>;
  using ChangeSignal = Vantor::Signal<ChangeFlags>;
  using Objects = Vantor::ArrayViewOfType<const Vantor::Reference<Vantor::Object>>;
  class BulkAction;

  /// What the selection itself notifies.
  static constexpr std::uint32_t kMembershipChanged = 1;

  /// Empty, revalidation pending.
  AbstractSelection() noexcept;
  /// Releases the selected objects, last first; listeners are disconnected.
  ~AbstractSelection() override;

  /// Moves object to the end (appends it when new); true when it became the focus.
  bool Select(Vantor::Object& object);
  void Deselect(Vantor::Object& object);
  void SelectNone();
  /// Makes object the focus, selecting it alone when it was not selected.
  bool SetFocus(Vantor::Object& object);

  bool IsSelected(const Vantor::Object& object) const;
  unsigned int GetSize() const;
  explicit operator bool() const;
  /// Null when nothing is selected.
  Vantor::Object* GetFocus() const;
  /// Selection order, the focus last.
  Objects GetSelection() const;

  /// The next query asks OnValidate of every selected object again.
  void Invalidate() noexcept { mRevalidate = 1; }
  /// Emits flags now, or folds them into the open bulk action.
  void Notify(ChangeFlags flags) { mNotify(*this, flags); }
  ChangeSignal& GetSignal() noexcept { return *this; }

  /// Whether object may be (or stay) selected.
  virtual bool OnValidate(const Vantor::Object& object) const = 0;
  /// The selection has just become empty through Deselect or SelectNone.
  virtual void OnClear() = 0;
  /// The component of componentClass that belongs to the selected object, or null.
  virtual Vantor::Object* OnGetComponent(Vantor::Object& object, const Vantor::ObjectClass& componentClass) = 0;

 private:
  using NotifyRoutine = void (*)(AbstractSelection& selection, ChangeFlags flags);
  template <bool kHeld>
  static void CallNotify(AbstractSelection& selection, ChangeFlags flags);

  void Revalidate() const;
  void RevalidateNow();
  /// The position of object searched from the end, or the size.
  unsigned int FindFromEnd(const Vantor::Object& object) const noexcept;
  /// Moves object to the end; true when it differed from the focus.
  bool MoveToEnd(Vantor::Object& object);
  void ReleaseAll() noexcept;
  /// Emits the flags gathered so far and resets them.
  void EmitPending();
  void OpenBulk();
  void CloseBulk();
  void ForceNotification() noexcept;

  Vantor::Array<Vantor::Reference<Vantor::Object>> mObjects;
  Vantor::Object* mFocus = nullptr;
  std::uint8_t mRevalidate = 1;
  std::uint16_t mBulkDepth = 0;
  /// Idle while no bulk action is open, else watching the change counter.
  Vantor::State::Monitor mMonitor;
  ChangeFlags mPending;
  NotifyRoutine mNotify = &CallNotify<false>;
};

/// Holds a selection's notifications from construction to destruction: only
/// the outermost one emits, once, and only when something was notified (or
/// ForceNotification asked it to). It keeps the selection alive meanwhile.
class AbstractSelection::BulkAction : public Vantor::Object {
  VANTOR_OBJECT_CLASS(BulkAction, Vantor::Object, "Plexa::AbstractSelection::BulkAction")
 public:
  explicit BulkAction(AbstractSelection& selection);
  ~BulkAction() override;
  BulkAction(const BulkAction&) = delete;
  BulkAction& operator=(const BulkAction&) = delete;

  /// The outermost close notifies even when nothing changed.
  void ForceNotification() noexcept { mSelection->ForceNotification(); }

 private:
  Vantor::Reference<AbstractSelection> mSelection;
};

}  // namespace Plexa
