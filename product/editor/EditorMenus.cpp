// The page's menus: the popups (slice mode, grid or split division, choke
// group, output) and the context menus of the MIDI button, the Key button
// and the tempo row.

#include "audio/sampler/Group.h"
#include "framework/core/Conversions.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "instrument/ui/OpenContextMenu.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/EditorTexts.h"

#include <algorithm>
#include <iterator>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

// Groups run from 1 to this count, 0 meaning none. It sets both the length of the menu and the
// upper limit in SetChokeGroup.
constexpr unsigned int kChokeGroupCount = 8;
// Buses are numbered from 0, so the last one is 7.
constexpr unsigned int kOutputCount = 8;
/// Mode byte bits.
constexpr std::uint8_t kPhrase = 0x04;
// Tested only for the mark on Slice in OpenModeMenu; the commands there set kPhrase or 0.
constexpr std::uint8_t kPhraseNoCut = 0x08;

// The command runs on the press of the mouse button, not on its release.
void AddCommand(GLX::Object& item, const Vantor::FnOfType<void()>& command) {
  GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, command);
}

/// The slicing modes, the current one marked.
void FillSliceModes(const Engine& engine, GLX::Menu& menu) {
  const unsigned int current = engine.GetSliceSettings().mode;
  // An item's position is its mode value, and ChooseSliceMode switches on that position, so
  // kSliceModes must keep the order of the engine's modes.
  for (unsigned int mode = 0; mode < std::size(kSliceModes); ++mode)
    GLX::Select(menu.AddItem(kSliceModes[mode], GLX::Text::kClipNone), mode == current);
}

/// The divisions worth offering, each item's id its index, the current one marked.
void FillDivisions(const Engine& engine, GLX::Menu& menu) {
  menu.Clear();
  const Engine::SliceSettings settings = engine.GetSliceSettings();
  // Every mode but kSplit takes its texts from the grid table.
  const auto& texts = settings.mode == Engine::kSplit ? kSplitOptions : kGridOptions;
  for (std::uint32_t i = 0; i < settings.count; ++i) {
    const Engine::SliceGrid grid = settings.grids[i];
    // A division without a text is left out, so positions in the menu can differ from those in
    // grids. If there were six texts, grids of 2, 9 and 4 would give two items, at positions 0 and
    // 1.
    if (grid >= std::size(texts)) continue;
    GLX::Object& item = menu.AddItem(texts[grid], GLX::Text::kClipNone);
    // The id carries the division itself, which FillPopup's handler casts back to a SliceGrid; the
    // position would not do after a skip.
    item.SetID(Key32(static_cast<unsigned int>(grid)));
    GLX::Select(item, grid == settings.grid);
  }
}

// Without a slice, None is marked. The separator takes a position too, so Group 1 sits at position
// 2 and Group 8 at 9, which SetChokeGroup has to undo.
void FillChokeGroups(const Engine::Slice* slice, GLX::Menu& menu) {
  const unsigned int current = slice ? slice->chokeGroup : 0u;
  GLX::Object& none = menu.AddItem(L"None", GLX::Text::kClipNone);
  GLX::Select(none, current == 0);
  menu.AddSeparator();
  for (unsigned int group = 1; group <= kChokeGroupCount; ++group) {
    Vantor::WString text(L"Group ");
    text.Append(Vantor::ToWString(group));
    GLX::Select(menu.AddItem(text.GetView(), GLX::Text::kClipNone), group == current);
  }
}

// An item's position is its bus number. Without a focus no item is marked.
void FillOutputs(const Sampler::Group* focus, GLX::Menu& menu) {
  for (unsigned int bus = 0; bus < kOutputCount; ++bus)
    GLX::Select(menu.AddItem(Sampler::GetOutputLabel(bus), GLX::Text::kClipNone), focus && focus->GetOutput() == bus);
}

// Slices again with the sensitivity or division already in the settings; grid and split share one
// engine call and differ in its last argument. An index outside the four modes still reveals the
// whole sample but leaves the slices alone.
void ChooseSliceMode(Editor& page, unsigned int index) {
  GLX::RevealAll(page.GetSliceDisplay().GetSampleDisplay());
  Engine& engine = page.GetEngine();
  const Engine::SliceSettings settings = engine.GetSliceSettings();
  switch (index) {
    case Engine::kDetect:
      engine.Detect(settings.sensitivity);
      return;
    case Engine::kGrid:
      engine.Split(settings.grid, false);
      return;
    case Engine::kSplit:
      engine.Split(settings.grid, true);
      return;
    case Engine::kManual:
      engine.Manual();
      return;
    default:
      return;
  }
}

}  // namespace

bool Editor::Private::FillPopup(Editor& page, GLX::Object& popup, GLX::Menu& menu) {
  // The handlers run after this function has returned, so each captures this reference to keep the
  // page alive until then.
  const Vantor::Reference<Editor> held(page);
  // Serves only to mark the current choke group and output. The handlers look at the selection
  // anew when an item is chosen.
  Sampler::Group* focus = FocusOf(*page.mSelection);
  if (&popup == &page.mSliceMode) {
    FillSliceModes(page.mEngine, menu);
    GLX::SetOnMenuSelect(menu, [held](GLX::Object&, unsigned int index) { ChooseSliceMode(*held, index); });
  } else if (&popup == &page.mSubPopup) {
    FillDivisions(page.mEngine, menu);
    // Goes by the item's id, not its index, and asks for the mode at the time of the choice, so
    // that a new division keeps grid or split as it is.
    GLX::SetOnMenuSelect(menu, [held](GLX::Object& item, unsigned int) {
      Engine& engine = held->GetEngine();
      const bool split = engine.GetSliceSettings().mode == Engine::kSplit;
      engine.Split(static_cast<Engine::SliceGrid>(item.GetID().GetValue()), split);
    });
  } else if (&popup == &page.mChoke) {
    FillChokeGroups(focus ? GetSlice(page.mEngine.GetSlices(), *focus) : nullptr, menu);
    GLX::SetOnMenuSelect(menu, [held](GLX::Object&, unsigned int index) { SetChokeGroup(*held, index); });
  } else if (&popup == &page.mOutput) {
    FillOutputs(focus, menu);
    GLX::SetOnMenuSelect(menu, [held](GLX::Object&, unsigned int index) {
      Sampler::Selection& selection = held->GetSelection();
      // The selection may have emptied since the menu was filled, and the index must be a bus
      // number before it is narrowed to a byte.
      if (!selection || index >= kOutputCount) return;
      const Engine::Transaction transaction(held->GetEngine(), L"Set Output");
      for (const Vantor::Reference<Sampler::Group>& group : SelectedGroups(selection))
        group->SetOutput(static_cast<std::uint8_t>(index));
    });
  } else {
    // Someone else's popup keeps its own handler.
    return false;
  }
  return true;
}

// Turns a menu position into a group: 0 and 1 give none, 2 gives group 1, 9 gives group 8, and
// anything higher is held at 8.
void Editor::Private::SetChokeGroup(Editor& page, unsigned int position) {
  // Comes before the transaction, so an empty selection opens none.
  if (!*page.mSelection) return;
  // Position 1 is the separator.
  const std::uint8_t group = position < 2 ? 0 : static_cast<std::uint8_t>(std::min(position - 1, kChokeGroupCount));
  const Engine::Transaction transaction(page.mEngine, L"Set Choke Group");
  for (const Vantor::Reference<Sampler::Group>& slice : SelectedGroups(*page.mSelection))
    page.mEngine.SetChokeGroup(*slice, group);
}

// Each command replaces the whole mode byte, so choosing one also clears the two play bits.
// OnControlClick opens this menu only while the page's mode has kPlayMode clear.
void Editor::Private::OpenModeMenu(Editor& page) {
  const std::uint8_t mode = page.mMode;
  const Vantor::Reference<Editor> held(page);
  GLX::Menu& menu = Plexa::OpenContextMenu();
  AddCommand(GLX::AddMenuOption(menu, L"Slice", (mode & (kPhrase | kPhraseNoCut)) == 0),
             [held] { held->GetEngine().SetMode(0); });
  menu.AddSeparator();
  AddCommand(GLX::AddMenuOption(menu, L"Phrase", (mode & kPhrase) != 0),
             [held] { held->GetEngine().SetMode(kPhrase); });
}

void Editor::Private::OpenKeyMenu(Editor& page) {
  // Read once for both the check mark and the command: choosing the item sets the opposite of what
  // the menu showed.
  const bool whiteKeys = page.mEngine.WhiteKeysOnly();
  const Vantor::Reference<Editor> held(page);
  GLX::Menu& menu = Plexa::OpenContextMenu();
  AddCommand(GLX::AddMenuOption(menu, L"Skip Semitones", whiteKeys),
             [held, whiteKeys] { held->GetEngine().EnableWhiteKeysOnly(!whiteKeys); });
}

// Tempo is changed through the number of beats over an unchanged length: 8 beats in 4 seconds are
// 120 BPM, and 16 beats in the same time are 240.
void Editor::Private::OpenTempoMenu(Editor& page) {
  // Taken when the menu opens, so doubling and halving start from that count, not from a later
  // one.
  const double beats = page.mEngine.GetNumBeats();
  // The Beats field's default value, hence a number of beats although the item speaks of BPM.
  const double original = page.mBeats.value.GetDefault();
  const Vantor::Reference<Editor> held(page);
  GLX::Menu& menu = Plexa::OpenContextMenu();
  AddCommand(menu.AddItem(L"Double BPM", GLX::Text::kClipNone),
             [held, beats] { held->GetEngine().SetNumBeats(beats * 2.0); });
  AddCommand(menu.AddItem(L"Half BPM", GLX::Text::kClipNone),
             [held, beats] { held->GetEngine().SetNumBeats(beats * 0.5); });
  menu.AddSeparator();
  AddCommand(menu.AddItem(L"Reset BPM", GLX::Text::kClipNone),
             [held, original] { held->GetEngine().SetNumBeats(original); });
}

}  // namespace Kerf::Editor
