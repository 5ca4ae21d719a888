#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/widgets/FilePanel.h"
#include "framework/system/Task.h"
#include "services/nimbus/ContentJobs.h"

#include <cstdint>

namespace Quarry {
class Database;
}

// Content preparation: the admin's content panel turns the files it lists
// into records of the content database in three stages.
//
//   stage            thread  what
//   ---------------  ------  -------------------------------------------------------
//   LocateEncoder    main    the MP3 encoder's path (asked for when missing)
//   PrepareContentBG worker  each preset the product opens: a preview rendered and
//                            encoded, its samples encoded and relocated, the preset
//                            saved with them embedded; a PublishData
//   Publish          main    one record per item: metadata, content and preview chunks
//
// Files written into the work folder while a preset is prepared (each name
// of a sample's copy starts with its index in the preset's resource list, so
// that kick.wav and kick.aif keep two MP3 files):
//
//   file                          written by        removed
//   ----------------------------  ----------------  --------------------------------
//   preview.wav                   the render        after a successful encoding
//   preview.mp3                   the encoder       after it was read
//   "<i> " + the sample's name    sample copy       after a successful encoding
//   "<i> " + its stem + ".mp3"    the encoder       at the end of the preset's turn
//   the preset's own name         the preset save   after it was read

namespace Plexa::Nimbus {

/// The global setting that holds the encoder's path: 16-bit code units,
/// least significant byte first. The key of the name "LAME".
inline constexpr Vantor::Key32 kEncoderSetting{0x7C87DB04u};
static_assert(kEncoderSetting == Vantor::Key32("LAME"));

/// The chooser's title when the encoder is asked for.
inline constexpr Vantor::WStringView kEncoderDialogTitle{L"Where is LAME?", 14};
/// The name of the preview file in the work folder.
inline constexpr Vantor::WStringView kPreviewFile{L"preview.wav", 11};

/// The preview network's variables and the encoder's bit rate.
inline constexpr unsigned int kPreviewBlockSize = 512;
inline constexpr unsigned int kPreviewSampleRate = 44100;
inline constexpr unsigned int kPreviewPPQ = 384;
inline constexpr unsigned int kPreviewChannels = 2;
inline constexpr unsigned int kPreviewBits = 32;
inline constexpr unsigned int kPreviewBitRate = 128;
/// Samples per tick at one beat per second: 44100 / 384.
inline constexpr double kSamplesPerTickAtOneBPS = 114.84375;
static_assert(kSamplesPerTickAtOneBPS == double{kPreviewSampleRate} / kPreviewPPQ);
/// The module id of the preview network's event player, and of each preset's engine.
inline constexpr std::uint32_t kPreviewPlayerUID = 2;
inline constexpr std::uint32_t kPreviewEngineUID = 0;

/// The stored encoder path; empty without one.
Vantor::WString ReadEncoderPath(Vantor::Data::Dynamic& settings);
/// Stores path, one 16-bit unit per character (its low 16 bits).
void StoreEncoderPath(Vantor::Data::Dynamic& settings, Vantor::WStringView path);
/// The publish action's encoder: the stored path, unless nothing exists
/// there or Shift (modifier bit 0) is held; then the open chooser "Where is
/// LAME?" asks (no extension filter, as executables here have none) and its
/// answer, empty or not, is stored and returned. Main thread.
Vantor::WString LocateEncoder(Vantor::Data::Dynamic& settings, unsigned char modifiers,
                              Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());

/// "<desktop>/work/", where the preparation writes its files.
Vantor::WString GetWorkFolder();
/// The preview's length in frames for a sequence of ticks at a tempo in
/// beats per second: trunc(ticks × 114.84375 ÷ tempo); 0 for a tempo that is
/// not positive and finite, and at most 2^31 − 1.
unsigned int GetPreviewFrames(std::uint32_t ticks, double beatsPerSecond) noexcept;

/// The worker's job: prepares every file of paths that the product opens
/// as a preset (Plexa::Callback kOpenPresetRequest) into an item of a new
/// PublishData for productID; progress grows by 1 / (files + 1) per file.
/// The shared null object when running was cleared, which is checked after
/// each file. encoder is the path LocateEncoder gave.
Vantor::Reference<Vantor::Object> PrepareContentBG(const Vantor::System::Task::RunFlagStruct& running,
                                                  float& progress, std::uint32_t productID,
                                                  Vantor::WString encoder, Vantor::Array<Vantor::WString> paths);

/// The kName text of the first row of products' content whose kProductID
/// is productID; empty without the columns or such a row.
Vantor::CString GetProductName(Quarry::Database& products, std::uint32_t productID);
/// The eight lowercase hex digits of the name's key, least significant byte
/// first: "" gives "05150000".
Vantor::CString GetVolumeText(Vantor::CStringView name);

/// Hands every item of data to content: its metadata record (kProduct,
/// kVolume, kName, kFileType, kHash), and its content and preview chunks
/// unless the row of the same name it updates already holds its hash. The
/// first row named like the item is updated (UpdateItem); without one a
/// record is added (AddItem). Main thread.
void Publish(PublishData& data, Quarry::Database& products, Quarry::Database& content);

}  // namespace Plexa::Nimbus
