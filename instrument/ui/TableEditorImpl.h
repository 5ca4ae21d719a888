#pragma once

#include "audio/dsp/Table.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/State.h"
#include "framework/gui/tree/Geometry.h"
#include "instrument/ui/TableEditor.h"

#include <cstdint>

// The editor's property bag, besides what its owner stores:
//
//   key            type                   what
//   -------------  ---------------------  -------------------------------------------
//   Selection      Table::Range           the selected steps; absent: none
//   MousePosition  Point                  where the context menu opened (content units)
//   Table          Array<unsigned char>   the table encoded at the last press
//   Origin         int                    the last press's x, truncated
//   Anchor         int                    the last right press's x, on the grid
//   Rmb            bool                   whether the last press was a right press
//
// Mouse gestures (one at a time in the process, so their mode is shared):
//
//   press                      mode         a drag
//   -------------------------  -----------  ----------------------------------------
//   right                      0 (none)     past 2 pixels selects whole steps
//   double, structure editing  1 (dot)      re-cuts from the snapshot taken before the insert
//   near a step's end, on its  1 (dot)      re-cuts: a ramp point moves to the pointer
//     breakpoint's level
//   near a step's end, off it  2 (length)   re-cuts: a jump step swallows the steps passed
//   a jump step's body         3 (value)    paints the drawn level into each step passed
//   a ramp step's body         0 (none)     selects, as after a right press
//
// The release after an undragged right press opens the context menu; every
// other release ends the value transaction.

namespace Plexa {

namespace Detail {

/// Gives every breakpoint from 0 to the length a level from the generator
/// seed (advanced once per breakpoint), keeping the ramp flags.
void RandomiseLevels(DSP::Table& table, std::uint32_t& seed);
/// The process-wide seed of Randomise, taken from the clock at first use
/// and advanced by every Randomise after.
std::uint32_t& TableEditorSeed();

}  // namespace Detail

class TableEditorImpl final : public TableEditor {
  VANTOR_OBJECT_CLASS(TableEditorImpl, TableEditor, "Plexa::TableEditorImpl")
 public:
  enum Mode : std::uint8_t { kNone = 0, kDot = 1, kLength = 2, kValue = 3, kSelect = 4 };

  /// The script's bindings.
  static constexpr Vantor::Key32 kData{0x7C95915Fu};
  static constexpr Vantor::Key32 kStep{0x7C9E1A01u};
  static constexpr Vantor::Key32 kSelection{"Selection"};
  static constexpr Vantor::Key32 kMousePosition{"MousePosition"};
  static constexpr Vantor::Key32 kSnapshot{"Table"};
  static constexpr Vantor::Key32 kOrigin{"Origin"};
  static constexpr Vantor::Key32 kAnchor{"Anchor"};
  static constexpr Vantor::Key32 kRightButton{"Rmb"};
  /// The shell clipboard's key of copied tables: the editor's class name.
  static constexpr Vantor::Key32 kClipboardKey = TableEditor::kObjectType.GetKey();
  /// The rounding unit of the drawing when it is not snapped to pixels.
  static constexpr float kSmall = 0.0001f;

  /// The gesture of the last press of any table editor.
  static Mode st_mode;
  /// The level a value drag has drawn so far.
  static float st_draw_y;
  /// The drag's movement (pixels) at the previous drag message of a value drag.
  static Vantor::GLX::Point st_drag_z;

  TableEditorImpl(unsigned int grid, bool snap, DSP::Table& table);
  ~TableEditorImpl() override;

  void SetGrid(unsigned int step) override;
  void EnableQuantise(bool snap) override;
  void Connect(DSP::Table& table) override;
  void Connect(const DSP::Table& table) override;
  void Disconnect() override;
  DSP::Table& GetData() const override;

  void OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) override;
  /// Polls the table's change count.
  void OnClock(float seconds) override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  unsigned int GetEditGrid() const noexcept { return mGrid; }
  bool IsSnapped() const noexcept { return mSnap != 0; }
  bool IsStructureEditing() const noexcept { return mStructure != 0; }
  /// The table without the private-copy rule: what is shown.
  const DSP::Table& GetShown() const noexcept { return *mTable; }
  /// The selected steps, or null.
  const DSP::Table::Range* GetSelection() const;
  /// The grid position at or below x: its truncation less the remainder, at least 0.
  int Snap(float x) const noexcept;

  // The menu's commands, each one value transaction.

  /// A breakpoint at p.x rounded to the grid (halves to even), level p.y,
  /// with the ramp flag of the step it falls in.
  void Insert(const Vantor::GLX::Point& p);
  /// Every breakpoint of the selection, or of the step at position, jumps or ramps.
  void Flag(int position, bool ramp);
  /// Removes the selection's breakpoints, or the step's at position; what
  /// is removed joins the step before.
  void Clear(int position);
  /// A breakpoint on every grid position of the selection, or of the table.
  void Slice();
  /// The encoded table to the shell clipboard.
  void Copy() const;
  /// The table from the shell clipboard; nothing when it holds none.
  void Paste();
  /// New levels from the process-wide generator.
  void Randomise();
  /// Opens the context menu for the mouse at mouse (content units).
  void OpenMenu(const Vantor::GLX::Point& mouse);
  /// The gesture of a left press at mouse (content units); logs it, and a
  /// value press sets the level drawn from.
  Mode HitTest(const Vantor::GLX::Point& mouse) const;

 protected:
  Vantor::Reference<Display::Content> OnClone() const override;
  Vantor::Reference<Vantor::System::Graphic> OnRefresh(const Vantor::GLX::ViewPort::View& view) override;

 private:
  void Bind(DSP::Table& table, bool own);
  /// Before any change: a table bound read-only is swapped for a copy.
  void MakeOwnCopy();
  /// The selection, or the step holding position.
  DSP::Table::Range RangeAt(int position) const;
  void SetSelection(const DSP::Table::Range& range);
  void ClearSelection();

  void Press(Vantor::GLX::Msg& msg);
  void EnterValueMode(unsigned int index, const Vantor::GLX::Point& mouse) const;
  void Drag(const Vantor::GLX::Point& moved);
  void PaintValue(const Vantor::GLX::Point& moved);
  /// Dot and length drags: the snapshot cut again for the pointer.
  void Recut();
  void SelectSteps();
  void Release();

  unsigned int mGrid;
  std::uint8_t mSnap;
  Vantor::Reference<DSP::Table> mTable;
  /// The table's change count at the last poll.
  Vantor::State::Monitor mSeen;
  /// Whether the table may be changed in place.
  mutable std::uint8_t mOwnCopy = 0;
  /// Points may be inserted, moved and re-cut; set by the "data" binding.
  std::uint8_t mStructure = 0;
};

}  // namespace Plexa
