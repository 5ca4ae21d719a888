#pragma once

#include "framework/gui/widgets/Menu.h"
#include "product/editor/ExportButton.h"
#include "product/editor/ExportRender.h"

namespace Kerf::Editor {

/// What the strip's source files share: one file per part (the options
/// menu, the drag, the click).
struct ExportButton::Private {
  /// Set when a press starts a drag, cleared by every press on a button;
  /// while set, the release exports nothing.
  static bool st_dragdrop;

  /// The document's name without folder and extension, "Kerf" when unsaved.
  static Vantor::WString GetBaseName(const Engine& engine);
  /// A new render of the export's quality, kept as the strip's latest.
  static ExportRender& CreateRender(ExportButton& control);

  // ExportOptions.cpp
  static void FillOptions(ExportButton& control, Vantor::GLX::Menu& menu);
  static void SelectDragDropAudioExportPath(ExportButton& control);
  /// The stored sample rate, 0 (the engine's) when none is stored.
  static float GetStoredRate(Vantor::Data::Dynamic& settings);
  /// The stored bit depth, 24 when none is stored.
  static std::uint32_t GetStoredDepth(Vantor::Data::Dynamic& settings);
  static void SetQuality(Vantor::Data::Dynamic& settings, Vantor::Key32 key, float value);
  static void SetQuality(Vantor::Data::Dynamic& settings, Vantor::Key32 key, std::uint32_t value);

  // ExportDrag.cpp
  static void StartDrag(ExportButton& control, Mode mode);
  /// Writes the engine's note sequence to path; whether it was written.
  static bool ExportMidi(Engine& engine, Vantor::WStringView path);
  /// Tells the user over the strip's window.
  static void Notify(ExportButton& control, Vantor::WStringView text);
  /// Shows the stage a drag export has reached, in place of the stage shown before: "Rendering" gives way to
  /// "Files ready" rather than standing above it.
  static void Announce(ExportButton& control, Vantor::WStringView text);
  /// The notification key of the stages.
  static constexpr Vantor::Key32 kStageKey{"ExportStage"};
  static constexpr Vantor::WStringView kMidiNotWritten{L"The MIDI file could not be written", 34};

  // ExportClick.cpp
  static void ExportToPath(ExportButton& control, Mode mode);
};

}  // namespace Kerf::Editor
