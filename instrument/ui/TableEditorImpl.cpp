/*
 * Binds a table editor to the table it shows, copies that table before a write where needed, polls
 * it for changes, and keeps the selection and grid. Both Connect overloads and Disconnect go
 * through Bind, which leaves the monitor one change behind so that OnClock sizes the content
 * again. GetData and the drags call MakeOwnCopy first, so a table bound as read-only is swapped
 * for a heap copy before it is written. The selection lives in the property bag, not in a field.
 */
#include "instrument/ui/TableEditorImpl.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/Style.h"
#include "framework/system/Window.h"

#include <algorithm>
#include <cmath>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Detail::Setter;
using SelectionSetter = Setter<DSP::Table::Range>;

constexpr Vantor::Key32 kSnapStyle{"snap"};
constexpr Vantor::Key32 kTrue{"true"};

/// The table unbound editors show, alive while one of them holds it.
DSP::Table& SharedEmptyTable() { return Vantor::Detail::The<DSP::Table>::Aquire(); }

}  // namespace

TableEditorImpl::Mode TableEditorImpl::st_mode = kNone;
float TableEditorImpl::st_draw_y = 0.0f;
GLX::Point TableEditorImpl::st_drag_z{0, 0};

Vantor::Reference<TableEditor> TableEditor::Create() {
  auto& editor = *new (Vantor::Heap{}) TableEditorImpl(1, true, SharedEmptyTable());
  // Watched like a bound table, so the first poll makes the content as wide as it.
  editor.Disconnect();
  // Disconnect has just turned the mouse off. Presses are welcome on the shared empty table too:
  // it is bound as not owned, so GetData or a drag copies it first.
  editor.EnableMouse(true, false);
  return Vantor::Reference<TableEditor>(editor);
}

TableEditorImpl::TableEditorImpl(unsigned int grid, bool snap, DSP::Table& table)
    : mGrid(grid), mSnap(snap ? 1 : 0), mTable(table) {
  SetMouseCursor(Vantor::System::kMouseCursorPointer);
  SetGridStep(static_cast<float>(grid));
  EnableOnClock(true);
}

TableEditorImpl::~TableEditorImpl() = default;

void TableEditorImpl::SetGrid(unsigned int step) {
  mGrid = step;
  SetGridStep(static_cast<float>(step));
}

void TableEditorImpl::EnableQuantise(bool snap) {
  mSnap = snap ? 1 : 0;
  Realign();
}

void TableEditorImpl::Bind(DSP::Table& table, bool own) {
  mTable = table;
  // One behind, so the next poll sizes and redraws.
  mSeen.Watch(table, table.GetChangeCount() - 1);
  mOwnCopy = own ? 1 : 0;
}

void TableEditorImpl::Connect(DSP::Table& table) {
  Bind(table, true);
  OnClock(0);
  EnableMouse(true, false);
  // A selection is a range of positions in the former table, so it ends with it.
  ClearSelection();
}

void TableEditorImpl::Connect(const DSP::Table& table) {
  // Never written: the first change binds a copy.
  Bind(const_cast<DSP::Table&>(table), false);
  OnClock(0);
  EnableMouse(true, false);
}

void TableEditorImpl::Disconnect() {
  Bind(SharedEmptyTable(), false);
  SetContentSize(static_cast<float>(mTable->GetLength()));
  Realign();
  EnableMouse(false, false);
}

// The copy may replace mTable, so a reference taken from GetShown earlier can refer to the table
// left behind.
DSP::Table& TableEditorImpl::GetData() const {
  const_cast<TableEditorImpl&>(*this).MakeOwnCopy();
  return *mTable;
}

void TableEditorImpl::MakeOwnCopy() {
  if (mOwnCopy == 1) return;
  // The local reference keeps the copy alive until Bind stores it in mTable. Connect then marks it
  // as owned, so later calls return at once. It also drops the selection, so read a range before
  // this call if it is needed afterwards.
  const Vantor::Reference<DSP::Table> copy(new (Vantor::Heap{}) DSP::Table(*mTable));
  Connect(*copy);
}

void TableEditorImpl::OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) {
  if (address == Setter<DSP::Table>::AddressOf(kData) && object->IsA<DSP::Table>()) {
    mStructure = 1;
    Connect(static_cast<DSP::Table&>(*object));
  } else if (address == Setter<int>::AddressOf(kStep) && object->IsA<Setter<int>::Box>()) {
    // Raised to 1 before the cast: a stored -4 would otherwise become a huge unsigned grid.
    SetGrid(static_cast<unsigned int>(std::max(static_cast<Setter<int>::Box&>(*object).GetValue(), 1)));
  }
  TableEditor::OnStoreObject(address, object);
}

void TableEditorImpl::OnClock(float) {
  if (!mSeen.Check()) return;
  SetContentSize(static_cast<float>(mTable->GetLength()));
  Realign();
}

void TableEditorImpl::OnSetStyle(const GLX::Style& style) {
  TableEditor::OnSetStyle(style);
  auto& own = const_cast<GLX::Style&>(style);
  // A style without the key leaves the current setting alone; a value other than "true" turns
  // snapping off.
  if (const auto* snap = Setter<Vantor::Key32>::Find(own, Setter<Vantor::Key32>::AddressOf(kSnapStyle)))
    mSnap = snap->GetValue() == kTrue ? 1 : 0;
}

Vantor::Reference<Display::Content> TableEditorImpl::OnClone() const {
  // The clone shares the shown table instead of copying it and starts as not owning it.
  auto& clone = *new (Vantor::Heap{}) TableEditorImpl(mGrid, mSnap != 0, *mTable);
  clone.EnableMouse(false, false);
  return Vantor::Reference<Display::Content>(clone);
}

const DSP::Table::Range* TableEditorImpl::GetSelection() const {
  const SelectionSetter::Box* box =
      SelectionSetter::Find(const_cast<TableEditorImpl&>(*this), SelectionSetter::AddressOf(kSelection));
  return box ? &box->GetValue() : nullptr;
}

void TableEditorImpl::SetSelection(const DSP::Table::Range& range) { SelectionSetter::Set(*this, kSelection, range); }

void TableEditorImpl::ClearSelection() { OnRemoveObject(SelectionSetter::AddressOf(kSelection)); }

// With a selection, position is ignored even if it lies outside; OpenMenu therefore drops a
// selection that does not hold the step pressed.
DSP::Table::Range TableEditorImpl::RangeAt(int position) const {
  const DSP::Table::Range* selection = GetSelection();
  return selection ? *selection : mTable->GetBounds(position);
}

int TableEditorImpl::Snap(float x) const noexcept {
  // NaN and positions far outside any table fall to the nearest end of int.
  if (!(x > -2e9f)) return 0;
  // With a grid of 4, 10.7 truncates to 10, less the remainder 2 gives 8; -5 has remainder -1,
  // gives -4 and is raised to 0. SetGrid accepts 0, so the grid is at least 1 here to avoid
  // dividing by zero. Signed 64-bit values keep a negative t from turning unsigned.
  const long long t = static_cast<long long>(std::min(x, 2e9f));
  const long long grid = std::max(mGrid, 1u);
  return static_cast<int>(std::max(0ll, t - t % grid));
}

}  // namespace Plexa
