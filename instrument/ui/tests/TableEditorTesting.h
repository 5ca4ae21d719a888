#pragma once

#include "audio/dsp/Table.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "instrument/ui/Display.h"
#include "instrument/ui/TableEditorImpl.h"
#include "instrument/ui/tests/XyPadTesting.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// What the table editor tests share: the table as (position, ramp, level)
// rows, tables made from rows, and a table editor in a display of 320 × 100
// pixels showing 16 positions, under an owner that writes down the value
// transactions it hears. The shell library runs, for the clipboard.

namespace Plexa::Testing {

struct TableRow {
  int position;
  unsigned short ramp;
  float level;
  bool operator==(const TableRow&) const = default;
};

inline std::vector<TableRow> Rows(const DSP::Table& table) {
  std::vector<TableRow> rows;
  for (const DSP::Table::Points::Item& item : table.GetPoints())
    rows.push_back({item.key, item.value.ramp, item.value.level});
  return rows;
}

inline std::vector<int> Positions(const DSP::Table& table) {
  std::vector<int> positions;
  for (const DSP::Table::Points::Item& item : table.GetPoints()) positions.push_back(item.key);
  return positions;
}

/// A table of length with the rows as breakpoints.
inline Vantor::Reference<DSP::Table> MakeTable(int length, const std::vector<TableRow>& rows) {
  Vantor::Reference<DSP::Table> table(new (Vantor::Heap{}) DSP::Table());
  table->SetLength(length);
  for (const TableRow& row : rows) table->SetValue(row.position, {row.ramp, row.level});
  return table;
}

inline std::ostream& operator<<(std::ostream& out, const TableRow& row) {
  return out << "{" << row.position << "," << row.ramp << "," << row.level << "}";
}

class TableEditorTest : public ORV::Testing::ShellTest {
 protected:
  static constexpr float kWidth = 320;
  static constexpr float kHeight = 100;
  static constexpr float kRange = 16;

  void SetUp() override {
    ShellTest::SetUp();
    Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), renderer);
    library = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    owner = new (Vantor::Heap{}) PadOwner();
    display = new (Vantor::Heap{}) Display();
    display->SetParent(*owner);
    editor = &static_cast<TableEditorImpl&>(*TableEditor::Create());
    display->SetContent(*editor);
    Layout();
  }
  void TearDown() override {
    Vantor::GLX::CloseContextMenu();
    editor = nullptr;
    display = nullptr;
    owner = nullptr;
    library = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  /// Lays the display out over its pixels, showing kRange positions.
  void Layout() {
    namespace GLX = Vantor::GLX;
    display->SetSize({kWidth, kHeight});
    GLX::Core::Object::Internal::Refresh(*display);
    display->GetBody().SetSize(display->GetSize());
    GLX::Core::Object::Internal::Refresh(*display);
    display->GetView().SetView({0, 0}, {kRange, 1});
    Frame();
  }
  /// One frame: the poll, then the refresh of what it marked.
  void Frame() {
    editor->OnClock(0.025f);
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
  }
  /// The primitive lists the editor's next rebuild hands the renderer.
  std::vector<Vantor::GLX::Testing::RecordingRenderer::Call> Drawn() {
    renderer.calls.clear();
    editor->Realign();
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
    return renderer.calls;
  }
  /// Binds a table of the rows through the script's "data" entry.
  DSP::Table& Bind(int length, const std::vector<TableRow>& rows) {
    Vantor::Reference<Vantor::Object> table(*MakeTable(length, rows));
    editor->OnStoreObject(Vantor::Address::Of<DSP::Table>(TableEditorImpl::kData), table);
    Frame();
    return editor->GetData();
  }

  /// Outlives the desktop.
  Vantor::GLX::Testing::RecordingRenderer renderer;
  Vantor::Reference<Vantor::GLX::Library, false> library;
  Vantor::Reference<PadOwner, false> owner;
  Vantor::Reference<Display, false> display;
  Vantor::Reference<TableEditorImpl, false> editor;
};

}  // namespace Plexa::Testing
