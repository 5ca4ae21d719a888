#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"

#include <cstdint>

namespace tether {
class Product;
}

namespace Kerf {
class Engine;
}

namespace Kerf::Editor {

class Editor;
class ExportRender;

/// The page's export strip: the loop's notes as a MIDI file, the selected
/// slices as a WAV file each, or the whole loop as one WAV file, each
/// dragged out to another program (the audio rendered while the button is
/// held) or clicked to be saved where the user chooses; and a menu of the
/// drag folder and the render quality. Usable only while a sample is
/// loaded. Main thread only.
///
/// Product settings it keeps, byte arrays, little-endian:
///
///   key                    bytes  value                          absent
///   ---------------------  -----  -----------------------------  -------------
///   AudioExportSampleRate  4      float Hz, 0 for the engine's   the engine's
///   AudioExportBitDepth    4      unsigned 16, 24 or 32          24
///   AudioExportFolder      -      the slice and loop dialogs'    the desktop
///                                 last folder (FileDialogs.h)
///   MidiExportFolder       -      the MIDI dialog's last folder  the desktop
class ExportButton : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ExportButton, Vantor::GLX::Object, "Kerf::Editor::ExportButton")
 public:
  struct Private;

  /// What a gesture exports: the position of its button in the strip.
  enum Mode : std::uint8_t { kMidiSequence = 0, kSelectedSlices = 1, kEntireLoop = 2, kModes = 3 };

  static constexpr Vantor::Key32 kSampleRateKey{"AudioExportSampleRate"};
  static constexpr Vantor::Key32 kBitDepthKey{"AudioExportBitDepth"};
  static constexpr Vantor::Key32 kAudioFolderKey{"AudioExportFolder"};
  static constexpr Vantor::Key32 kMidiFolderKey{"MidiExportFolder"};

  /// How far (|dx| + |dy|, pixels) a press moves before it drags.
  static constexpr float kDragThreshold = 2.0f;

  explicit ExportButton(Editor& editor);
  ~ExportButton() override;

  /// The three buttons and the options popup together.
  void Enable(bool on);

  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// The dated drag folder inside folder for a drag at seconds since 1970:
  /// "YYYY-MM-DD-HH-MM/" of that minute in UTC, made with every folder above it.
  static Vantor::WString MakeDragFolder(Vantor::WStringView folder, std::int64_t seconds);
  /// Replaces the wall clock that dates the drag folders.
  void SetClock(std::int64_t (*clock)() noexcept) noexcept { mClock = clock; }

  Vantor::GLX::Button& GetMidiButton() noexcept { return mMidi; }
  Vantor::GLX::Button& GetSliceButton() noexcept { return mSlice; }
  Vantor::GLX::Button& GetLoopButton() noexcept { return mLoop; }
  Vantor::GLX::Popup& GetOptions() noexcept { return mOptions; }
  /// The render of the latest audio export; null before the first.
  ExportRender* GetLatestRender() const noexcept { return mLatest.Get(); }

 private:
  Editor& mEditor;
  Engine& mEngine;
  tether::Product& mProduct;
  /// The product's settings, shared by every page of the product.
  Vantor::File::PropertySet& mSettings;
  Vantor::GLX::Button mMidi;
  Vantor::GLX::Button mSlice;
  Vantor::GLX::Button mLoop;
  Vantor::GLX::Popup mOptions;
  /// Replaced by every audio export, so that a render outlives its gesture.
  Vantor::Reference<ExportRender, false> mLatest;
  std::int64_t (*mClock)() noexcept;
};

}  // namespace Kerf::Editor
