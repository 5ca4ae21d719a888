#pragma once

#include "audio/dsp/Table.h"
#include "framework/core/Reference.h"
#include "instrument/ui/Display.h"

namespace Plexa {

/// The curve content that shows and edits a breakpoint table: jump steps as
/// bars, ramps as thick lines. The user draws levels, moves ramp points,
/// lengthens and selects steps with the mouse and edits from a context menu
/// (insert, select, jump/ramp, clear, slice, copy, paste, randomise). Every
/// change reaches the owner as value-transaction messages ("Transaction");
/// the owner then reads the table with GetData. Script code makes editors
/// and binds them through the property bag: a DSP::Table under "data" (which
/// also turns on the structure edits), a grid under "step". Main thread only.
class TableEditor : public Display::Content {
  VANTOR_OBJECT_CLASS(TableEditor, Display::Content, "Plexa::TableEditor")
 public:
  /// An unbound editor showing the shared empty table: grid 1, snapped to
  /// pixels. Its first edit works on a copy of its own.
  static Vantor::Reference<TableEditor> Create();

  /// The editing grid in table positions; the drawn grid follows it.
  virtual void SetGrid(unsigned int step) = 0;
  /// Rounds the drawing to whole pixels.
  virtual void EnableQuantise(bool snap) = 0;
  /// Binds table, to be edited in place; drops the selection.
  virtual void Connect(DSP::Table& table) = 0;
  /// Binds table read-only: the first edit copies it, and the owner finds
  /// the copy through GetData.
  virtual void Connect(const DSP::Table& table) = 0;
  /// Back to the shared empty table, the mouse off.
  virtual void Disconnect() = 0;
  /// The table being edited; a read-only binding is copied first.
  virtual DSP::Table& GetData() const = 0;
};

}  // namespace Plexa
