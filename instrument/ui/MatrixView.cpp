/*
 * Shows the focused object's matrix connections as rows and keeps them current. OnUpdate compares
 * the focus and two change counters and calls Rebuild, which recreates the rows and asks for two
 * clocks; OnClock then places the add row and hides rows that are cut or covered, working from
 * positions already laid out. An amount gesture runs through begin, perform and end: the view
 * holds its transaction and edit records meanwhile, stops listening to the selection, and marks
 * its own edits as seen so that they cause no rebuild.
 */
#include "instrument/ui/MatrixView.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/Transaction.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Engine.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/MatrixViewConnection.h"
#include "instrument/ui/ModulationDrag.h"
#include "instrument/ui/ModulationEdits.h"
#include "instrument/ui/ModulationMenus.h"

#include <algorithm>

namespace Sampler {

namespace {

using Vantor::GLX::Object;
using Vantor::GLX::Style;
using Setter = Vantor::Data::Detail::Setter<Nodal::Internal::NetworkTransaction>;

/// The open records of an amount gesture, one per target.
using GestureEdits = Vantor::ObjectOf<
    Vantor::Array<Vantor::Tuple<Vantor::Reference<Nodal::Matrix::Component>,
                                Vantor::Reference<Nodal::Matrix::Component::Edit>>>>;
using EditsSetter = Vantor::Data::Detail::Setter<GestureEdits>;

constexpr Vantor::Key32 kContentStyle{"content"};
constexpr Vantor::Key32 kItemStyle{"item"};
constexpr Vantor::Key32 kAddStyle{"Add"};
// Follows RowStyle from kEnable on, so style s has the id at s - 1: kAmount is 3 and finds
// "Slider" at entry 2. Reordering either list alone would give row parts each other's styles.
constexpr Vantor::Key32 kRowStyleIDs[MatrixView::kRowStyleCount - 1] = {
    Vantor::Key32("Enable"), Vantor::Key32("Source"), Vantor::Key32("Slider"), Vantor::Key32("Dest"),
    Vantor::Key32("Remove")};

constexpr Vantor::Key32 kCutKey{"cut"};
/// Rounding may let a whole row reach a fraction of a pixel past the view.
constexpr float kEdgeSlack = 0.5f;
/// A change of the view reaches the bar's arrows in the next frame's update pass: the rows are shown again at the
/// clock of that frame and of the one after it.
constexpr std::uint8_t kWholeRowsFrames = 2;

Style& NullStyle() { return *Vantor::Detail::NullInstance<Style>::instance; }

const Vantor::GLX::Detail::CStyle::Block& StyleOf(const Vantor::GLX::Core::Object& object) {
  return static_cast<const Vantor::GLX::Detail::LayoutData&>(object.GetLayoutData()).cstyle->GetBlock();
}

float Along(const Vantor::GLX::Point& point, bool alongY) noexcept { return alongY ? point.y : point.x; }
float Length(const Vantor::GLX::Size& size, bool alongY) noexcept { return alongY ? size.height : size.width; }

/// Whether [start, end) and [from, to) share more than rounding gives.
bool Overlap(float start, float end, float from, float to) noexcept {
  // With the slack of 0.5, [0, 20) and [19.6, 40) do not overlap, as 19.6 is not below 19.5; [0,
  // 20) and [19, 40) do. Neighbours that merely touch after rounding are thus left alone.
  return from < end - kEdgeSlack && start + kEdgeSlack < to;
}

/// Where the rows of list, all its children but holder, end along the flow, their far margins taken.
float RowsEnd(const Vantor::GLX::List& list, const Object& holder, bool alongY) {
  const Vantor::GLX::Margin& padding = StyleOf(list).padding;
  // A list without rows ends here, which puts the add row right after the near padding.
  float end = alongY ? padding.top : padding.left;
  for (const Vantor::GLX::Core::Object* row = list.GetFirst(); row; row = row->GetNext()) {
    if (row == &holder) continue;
    const Vantor::GLX::Margin& margin = StyleOf(*row).margin;
    end = std::max(end, Along(row->GetPosition(), alongY) + Length(row->GetSize(), alongY) +
                            (alongY ? margin.bottom : margin.right));
  }
  return end;
}

void PlaceInline(Object& object) {
  object.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
}

/// The enable and remove buttons, which only a vertical list shows.
bool IsButton(MatrixView::RowStyle style) noexcept { return style == MatrixView::kEnable || style == MatrixView::kRemove; }

bool FlowsAlongY(const Object& object) {
  return (object.GetLayoutData().layout_flags & Vantor::GLX::kFlowY) != 0;
}

template <class Component>
Component* FindComponent(Selection& selection, Vantor::Object& object) {
  // The lookup goes by Component's own type id, which is what the downcast relies on. Callers test
  // the result for null.
  return static_cast<Component*>(selection.OnGetComponent(object, Component::kObjectType));
}

}  // namespace

const Plexa::Control::DragSource* GetDraggedSource(Vantor::GLX::Msg& msg, Vantor::Key32 id) {
  const Object* dragged = Vantor::GLX::IsDragDrop(msg, id);
  return dragged ? GetModulationSource(*dragged) : nullptr;
}

void MatrixView::Watcher::Watch(Vantor::Object* owner, const Vantor::State& watched) noexcept {
  holder = owner;
  counter = &watched;
  // Taking the count now means that only edits after this call make Moved true.
  seen = watched.GetChangeCount();
}

MatrixView::MatrixView(Selection& selection)
    : mSelection(&selection),
      mListener(selection.GetSignal(), [this](Plexa::AbstractSelection::ChangeFlags flags) { OnUpdateMap(flags); }),
      mViewListener(GetView(), [this] { ShowWholeRowsSoon(); }),
      mMatrixWatch{nullptr, &mUnchanging, 0},
      mEffectsWatch{nullptr, &mUnchanging, 0},
      mAddHolder(new (Vantor::Heap{}) Object()),
      mAddPopup(new (Vantor::Heap{}) Vantor::GLX::Popup()) {
  // Filled before a row style can be asked for, since GetRowStyle dereferences its entry without a
  // test.
  for (Vantor::Reference<Style>& style : mStyles) style = &NullStyle();
  // Out of the rows' flow: OnClock keeps it in sight.
  mAddHolder->SetAlignment(Vantor::GLX::kPositioningAbsolute, Vantor::GLX::kOrientationFit,
                           Vantor::GLX::kOrientationFit);
  mAddPopup->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear,
                          Vantor::GLX::kOrientationFit);
  mAddPopup->SetParent(*mAddHolder);
  Update();
}

// A gesture still open is released here in its required order, records before transaction, while
// the view is still whole. Listening is not resumed, as EndAmountGesture would do.
MatrixView::~MatrixView() { ReleaseGesture(); }

void MatrixView::OnSetStyle(const Style& style) {
  ScrollerType::OnSetStyle(style);
  Style& own = const_cast<Style&>(style);
  // The list's style only chooses its flow: without one it keeps the default.
  GetList().SetStyle(Vantor::GLX::Detail::OptionalChild(own, kContentStyle));
  Style& item = own.QueryChildByID(kItemStyle, NullStyle());
  mStyles[kRow] = &item;
  // Buttons go through OptionalChild because a horizontal list has no use for them; for a vertical
  // one NoteButtonStyles records a missing style once there are rows.
  for (unsigned int i = 0; i < kRowStyleCount - 1; ++i)
    mStyles[i + 1] = IsButton(static_cast<RowStyle>(i + 1)) ? &Vantor::GLX::Detail::OptionalChild(item, kRowStyleIDs[i])
                                                            : &item.QueryChildByID(kRowStyleIDs[i], NullStyle());
  mAddPopup->SetStyle(own.QueryChildByID(kAddStyle, NullStyle()));
}

void MatrixView::NoteButtonStyles() const {
  for (const RowStyle button : {kEnable, kRemove})
    if (Vantor::GLX::Detail::IsNullStyle(*mStyles[button]))
      Vantor::GLX::Detail::NoteStyleMiss(*mStyles[kRow], kRowStyleIDs[button - 1]);
}

void MatrixView::OnUpdateMap(Plexa::AbstractSelection::ChangeFlags flags) {
  // Other changes need nothing here: OnUpdate finds a new focus by comparing it itself.
  if (flags.Has(Plexa::AbstractSelection::kMembershipChanged)) Update();
}

void MatrixView::OnUpdate() {
  Vantor::Object* focus = mSelection->GetFocus();
  if (focus != mFocus.Get()) {
    mFocus = focus;
    // Rebuild sets a watcher only for a component it finds. Without this reset, a focus lacking a
    // matrix or voice effects would leave that watcher on the previous focus's counter.
    mMatrixWatch.Watch(nullptr, mUnchanging);
    mEffectsWatch.Watch(nullptr, mUnchanging);
    return Rebuild();
  }
  if (mMatrixWatch.Moved() || mEffectsWatch.Moved()) Rebuild();
}

void MatrixView::Rebuild() {
  Vantor::GLX::List& list = GetList();
  // This takes the add row out as well; the reference in mAddHolder keeps it alive until it is
  // attached again below. Without a focus the list stays empty, add row included.
  list.Clear();
  mAddPopup->GetBehaviour().Close();
  Vantor::Object* focus = mFocus.Get();
  if (!focus) return;
  Nodal::Matrix::Component* matrix = FindComponent<Nodal::Matrix::Component>(*mSelection, *focus);
  if (Nodal::VoiceFX::Component* effects = FindComponent<Nodal::VoiceFX::Component>(*mSelection, *focus))
    mEffectsWatch.Watch(effects, *effects);
  if (matrix) {
    mMatrixWatch.Watch(matrix, *matrix);
    const unsigned int count = matrix->GetNumConnection();
    const bool buttons = FlowsAlongY(list);
    if (buttons && count != 0) NoteButtonStyles();
    for (unsigned int i = 0; i < count; ++i) {
      const Vantor::Reference<Connection> row(
          new (Vantor::Heap{}) Connection(*this, *matrix, i, matrix->GetConnection(i), buttons));
      PlaceInline(*row);
      row->SetParent(list);
    }
  }
  // Attached after the connections, because RevealNewestRow takes the child before the last for
  // the newest row.
  mAddHolder->SetParent(list);
  // Once the new rows are laid out.
  if (mRevealPending == kRevealAsked) mRevealPending = kRevealDue;
  ShowWholeRowsSoon();
}

void MatrixView::ShowWholeRowsSoon() {
  mWholeRowsDue = kWholeRowsFrames;
  EnableOnClock(true);
}

void MatrixView::OnClock(float) {
  // From 2, the first clock leaves 1 and keeps the clock running; the second reaches 0 and stops
  // it, yet still does the work below. The test for 0 comes first so that the unsigned counter
  // cannot wrap.
  if (mWholeRowsDue == 0 || --mWholeRowsDue == 0) EnableOnClock(false);
  // Comes before the offset is read, so that a scroll made here already counts in the tests below.
  if (mRevealPending == kRevealDue) RevealNewestRow();
  const bool alongY = FlowsAlongY(GetList());
  const View& view = GetView();
  // In the body's coordinates, where the bar lies.
  const float offset = Along(view.GetOffset(), alongY), shown = Length(view.GetViewRange(), alongY);
  const float addStart = PlaceAddHolder(alongY) - offset, addEnd = addStart + Length(mAddHolder->GetSize(), alongY);
  for (Vantor::GLX::Core::Object* row = GetList().GetFirst(); row; row = row->GetNext()) {
    const float start = Along(row->GetPosition(), alongY) - offset, end = start + Length(row->GetSize(), alongY);
    const bool underAdd = row != mAddHolder.Get() && Overlap(start, end, addStart, addEnd);
    // With 100 shown, a row from 80 to 100.3 is whole, since 100.3 is below 100.5, while one from
    // 80 to 101 is cut. The add row takes the same tests except the one against itself.
    const bool whole = start > -kEdgeSlack && end < shown + kEdgeSlack && !underAdd && !UnderBar(alongY, start, end);
    auto& object = static_cast<Object&>(*row);
    // Opacity rather than removal: the row keeps its place in the flow, so hiding it does not
    // shift the positions that decide what is whole.
    Vantor::GLX::SetOpacity(object, kCutKey, whole ? 1.0f : 0.0f, Vantor::GLX::Detail::CStyle::kRenderFalse);
    // Taken as a row takes it, or passed through with everything in it.
    object.EnableMouse(whole, !whole);
  }
}

float MatrixView::PlaceAddHolder(bool alongY) {
  View& view = GetView();
  const Vantor::GLX::Margin& padding = StyleOf(GetList()).padding;
  const float rowsEnd = RowsEnd(GetList(), *mAddHolder, alongY);
  // The larger of the two, so that an add row longer than the far padding still fits before the
  // end of the view.
  const float room = std::max(alongY ? padding.bottom : padding.right, Length(mAddHolder->GetSize(), alongY));
  const float shownEnd = Along(view.GetOffset(), alongY) + Length(view.GetViewRange(), alongY);
  // If the view shows 100 to 250 and room is 30, rows ending at 300 give min(300, 220) = 220, the
  // end of the view; rows ending at 150 give 150, straight after them. The result is in the list's
  // coordinates, so OnClock subtracts the offset.
  const float start = std::min(rowsEnd, shownEnd - room), across = alongY ? padding.left : padding.top;
  mAddHolder->SetPosition(alongY ? Vantor::GLX::Point{across, start} : Vantor::GLX::Point{start, across});
  return start;
}

void MatrixView::RevealNewestRow() {
  mRevealPending = 0;
  // The list's children are its rows and the add row.
  unsigned int rows = 0;
  for (const Vantor::GLX::Core::Object* row = GetList().GetFirst(); row; row = row->GetNext()) ++rows;
  // Three children are two connections and the add row, and 3 - 2 = 1 is the index of the second
  // connection. With the add row alone, the unsigned subtraction would wrap, hence the test.
  if (rows > 1) GetList().OnReveal(rows - 2);
}

bool MatrixView::UnderBar(bool alongY, float start, float end) const {
  const Vantor::GLX::Core::Object& bar = GetBar(alongY);
  // A hidden part has no size; one that fades in covers already.
  for (const Vantor::GLX::Core::Object* part = bar.GetFirst(); part; part = part->GetNext()) {
    // Parts are positioned relative to the bar, so the bar's own position is added to compare them
    // with start and end.
    const float from = alongY ? bar.GetPosition().y + part->GetPosition().y : bar.GetPosition().x + part->GetPosition().x;
    const float to = from + (alongY ? part->GetSize().height : part->GetSize().width);
    if (to - from > kEdgeSlack && Overlap(start, end, from, to)) return true;
  }
  return false;
}

// GetList tells whether the listener is attached, so repeated calls neither add it twice nor
// remove it when it is already off.
void MatrixView::Listen(bool on) {
  if (!on) {
    if (mListener.GetList()) mSelection->GetSignal().Remove(mListener);
    return;
  }
  if (!mListener.GetList()) mSelection->GetSignal().Add(mListener);
}

void MatrixView::BeginAmountGesture(Nodal::Matrix::Component& component, unsigned int index) {
  // A gesture whose end never came (a lost grab) would take this one into its undo step.
  if (Setter::Get(*this, Vantor::Key32()) || EditsSetter::Get(*this, Vantor::Key32()))
    EndAmountGesture();
  // Must follow the closing of a stale gesture, because EndAmountGesture switches listening back
  // on.
  Listen(false);
  Nodal::Internal::NetworkTransaction& transaction =
      component.GetModule().GetNetwork().AquireTransaction(L"Set Modulation Amount");
  // The view itself holds the transaction and the records between calls, as two properties told
  // apart by their value type.
  Setter::Set(*this, Vantor::Key32(), transaction);
  const Vantor::Reference<GestureEdits> edits(new (Vantor::Heap{}) GestureEdits());
  for (Nodal::Matrix::Component* target : GetMatrixTargets(*mSelection, component, index))
    edits->GetValue().Append({Vantor::Reference<Nodal::Matrix::Component>(target), target->Begin(index)});
  EditsSetter::Set(*this, Vantor::Key32(), *edits);
}

float MatrixView::PerformAmountGesture(float value) {
  GestureEdits* edits = EditsSetter::Get(*this, Vantor::Key32());
  // Without a begun gesture an empty record list is put in place, so the loop writes nothing and
  // the result is 0.
  if (!edits) {
    const Vantor::Reference<GestureEdits> made(new (Vantor::Heap{}) GestureEdits());
    EditsSetter::Set(*this, Vantor::Key32(), *made);
    edits = made.Get();
  }
  float amount = 0.0f;
  for (const auto& pair : edits->GetValue()) {
    Nodal::Matrix::Component& target = *pair.Get<0>();
    Nodal::Matrix::Component::Edit& edit = *pair.Get<1>();
    SetAmount(target, edit, value);
    // Read back from the connection, so the caller gets the amount as stored, not as passed in. A
    // target with too few connections for the index is passed over, and the previous target's
    // amount stands.
    if (edit.GetIndex() < target.GetNumConnection()) amount = target.GetConnection(edit.GetIndex()).amount;
  }
  // The view's own edits: nothing to rebuild for.
  mMatrixWatch.seen = mMatrixWatch.counter->GetChangeCount();
  return amount;
}

void MatrixView::EndAmountGesture() {
  // Listening resumes before the release, so a membership change signalled while the step is filed
  // still brings an update.
  Listen(true);
  ReleaseGesture();
  // Filing the step counts as the view's own edit too.
  mMatrixWatch.seen = mMatrixWatch.counter->GetChangeCount();
}

// The destructor calls this whether or not a gesture is open, so both removals also run with
// nothing held.
void MatrixView::ReleaseGesture() {
  // The records go before the step, so that they are filed in it.
  OnRemoveObject(EditsSetter::AddressOf(Vantor::Key32()));
  OnRemoveObject(Setter::AddressOf(Vantor::Key32()));
}

bool MatrixView::IsOwnSource(const Plexa::Control::DragSource& source) const {
  // Identity decides, not kind: a source from another engine is refused however alike the two are.
  return &source.GetComponent().GetModule() == &static_cast<Nodal::Module&>(mSelection->GetEngine());
}

bool MatrixView::OnMessage(Object& source, Vantor::GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  if (id == Vantor::GLX::MsgID::kMenuOpen && &source == mAddPopup.Get()) {
    if (Vantor::GLX::Menu* menu = Vantor::GLX::GetPopupMenu(msg)) {
      PopulateAddMenu(*menu, *mSelection);
      // Unhandled, so that the menu closes as usual.
      menu->SetHandler(Vantor::GLX::MsgID::kMenuSelect, [this](Object&, Vantor::GLX::Msg&) {
        // The new row does not exist yet at this point, so the wish is only noted; Rebuild makes
        // it due and OnClock scrolls.
        mRevealPending = FlowsAlongY(*this) ? kRevealAsked : kRevealNone;
        return false;
      });
    }
    return true;
  }
  if (id == Vantor::GLX::MsgID::kDragOver) {
    // A source from another engine is refused here at once; a drag that carries no modulation
    // source goes on to the base class.
    if (const Plexa::Control::DragSource* dragged = GetDraggedSource(msg, id)) return IsOwnSource(*dragged);
  }
  if (id == Vantor::GLX::MsgID::kDragDrop) {
    if (const Plexa::Control::DragSource* dropped = GetDraggedSource(msg, id))
      AddModulator(*mSelection, dropped->GetDragDropID(), Vantor::Key32());
    return true;
  }
  return ScrollerType::OnMessage(source, msg);
}

}  // namespace Sampler
