/*
 * Keeps the selected objects in order and tells listeners when the selection changes. Changing
 * methods edit the list and focus first, then call Notify, which goes through the routine in
 * mNotify: it either emits at once or only gathers flags while a bulk action is open. Queries pass
 * through Revalidate first, so asking for the size or focus can itself deselect objects and
 * notify.
 */
#include "instrument/ui/AbstractSelection.h"

#include "framework/gui/tree/Desktop.h"

namespace Plexa {

namespace {

/// The selection of nothing: it accepts no object, so it stays empty.
class NullSelection final : public AbstractSelection {
 public:
  NullSelection() noexcept { Vantor::Detail::NullInstance<AbstractSelection>::instance = this; }
  ~NullSelection() override { Vantor::Detail::NullInstance<AbstractSelection>::instance = nullptr; }

  bool OnValidate(const Vantor::Object&) const override { return false; }
  void OnClear() override {}
  Vantor::Object* OnGetComponent(Vantor::Object&, const Vantor::ObjectClass&) override { return nullptr; }
};

// Published as the null instance during static initialisation, so static objects in other source
// files cannot count on finding it yet.
NullSelection gNullSelection;

}  // namespace

AbstractSelection::AbstractSelection() noexcept = default;

// Only releases: the derived part is already gone, so OnClear can no longer be called here.
AbstractSelection::~AbstractSelection() { ReleaseAll(); }

template <bool kHeld>
void AbstractSelection::CallNotify(AbstractSelection& selection, ChangeFlags flags) {
  selection.mPending.Set(flags.GetBits());
  selection.CountChange();
  if constexpr (!kHeld) selection.EmitPending();
}

void AbstractSelection::EmitPending() {
  // Taken and reset before emitting, so flags that a listener adds by changing the selection again
  // are not wiped afterwards.
  const ChangeFlags taken = mPending;
  mPending = ChangeFlags();
  ChangeSignal::Notify(taken);
}

bool AbstractSelection::Select(Vantor::Object& object) {
  const Vantor::Reference<Vantor::Object> held(object);
  if (!OnValidate(object)) return false;
  if (!MoveToEnd(object)) return false;
  Notify(ChangeFlags(kMembershipChanged));
  return true;
}

// With A, B, C selected, moving A gives B, C, A and true; moving A again gives false. The caller
// must hold a reference, as Remove drops the list's own.
bool AbstractSelection::MoveToEnd(Vantor::Object& object) {
  const unsigned int at = FindFromEnd(object);
  if (at < mObjects.GetSize()) mObjects.Remove(at);
  mObjects.Append(Vantor::Reference<Vantor::Object>(object));
  if (&object == mFocus) return false;
  mFocus = &object;
  return true;
}

unsigned int AbstractSelection::FindFromEnd(const Vantor::Object& object) const noexcept {
  for (unsigned int i = mObjects.GetSize(); i-- > 0;)
    if (mObjects[i].Get() == &object) return i;
  return mObjects.GetSize();
}

bool AbstractSelection::SetFocus(Vantor::Object& object) {
  const Vantor::Reference<Vantor::Object> held(object);
  if (!OnValidate(object)) return false;
  // May revalidate and so notify first. From A, B, C, focusing A keeps all three, while focusing
  // an unselected D leaves D alone.
  if (IsSelected(object)) {
    if (!MoveToEnd(object)) return false;
  } else {
    ReleaseAll();
    mObjects.Append(Vantor::Reference<Vantor::Object>(object));
    mFocus = &object;
  }
  Notify(ChangeFlags(kMembershipChanged));
  return true;
}

void AbstractSelection::Deselect(Vantor::Object& object) {
  const Vantor::Reference<Vantor::Object> held(object);
  unsigned int at = 0;
  while (at < mObjects.GetSize() && mObjects[at].Get() != &object) ++at;
  if (at == mObjects.GetSize()) return;
  mObjects.Remove(at);
  if (mObjects.GetSize() != 0) {
    // Removing C from A, B, C moves the focus to B; removing A leaves it on C, but listeners are
    // notified either way.
    mFocus = mObjects.GetLast().Get();
  } else {
    mFocus = nullptr;
    OnClear();
  }
  Notify(ChangeFlags(kMembershipChanged));
}

void AbstractSelection::SelectNone() {
  if (mObjects.GetSize() == 0) return;
  ReleaseAll();
  OnClear();
  Notify(ChangeFlags(kMembershipChanged));
}

void AbstractSelection::ReleaseAll() noexcept {
  while (mObjects.GetSize() != 0) mObjects.Pop();
  mFocus = nullptr;
}

bool AbstractSelection::IsSelected(const Vantor::Object& object) const {
  Revalidate();
  return FindFromEnd(object) < mObjects.GetSize();
}

unsigned int AbstractSelection::GetSize() const {
  Revalidate();
  return mObjects.GetSize();
}

AbstractSelection::operator bool() const { return GetSize() != 0; }

Vantor::Object* AbstractSelection::GetFocus() const {
  Revalidate();
  return mFocus;
}

AbstractSelection::Objects AbstractSelection::GetSelection() const {
  Revalidate();
  return mObjects.GetView();
}

void AbstractSelection::Revalidate() const {
  // Queries are const to their callers; dropping objects that no longer
  // validate is part of answering them.
  if (mRevalidate != 0) const_cast<AbstractSelection&>(*this).RevalidateNow();
}

void AbstractSelection::RevalidateNow() {
  // Cleared first, so queries made from OnValidate or OnClear do not recurse, and an Invalidate
  // during the loop stays pending for the next query.
  mRevalidate = 0;
  const BulkAction bulk(*this);
  for (unsigned int i = mObjects.GetSize(); i-- > 0;) {
    if (i >= mObjects.GetSize()) continue;  // OnClear may have changed the selection
    Vantor::Object& object = *mObjects[i];
    if (!OnValidate(object)) Deselect(object);
  }
}

void AbstractSelection::OpenBulk() {
  if (mBulkDepth++ != 0) return;
  mNotify = &CallNotify<true>;
  mMonitor.Watch(*this);
}

void AbstractSelection::CloseBulk() {
  if (--mBulkDepth != 0) return;
  // Restored before emitting, so changes made by listeners notify directly instead of being held
  // with no bulk action left to release them.
  mNotify = &CallNotify<false>;
  const bool changed = mMonitor.Check();
  mMonitor.Unwatch();
  if (changed) EmitPending();
  if (Vantor::GLX::Core::Desktop::Exists()) Vantor::GLX::Core::desktop->ResetClock();
}

// Watches from one below the present count, say 6 when it is 7, so the closing check sees a
// change.
void AbstractSelection::ForceNotification() noexcept { mMonitor.Watch(*this, GetChangeCount() - 1); }

AbstractSelection::BulkAction::BulkAction(AbstractSelection& selection) : mSelection(selection) {
  selection.OpenBulk();
}

AbstractSelection::BulkAction::~BulkAction() { mSelection->CloseBulk(); }

}  // namespace Plexa
