// The strip's options menu: the drag folder and the render quality.

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Services.h"
#include "instrument/app/Folders.h"
#include "product/editor/ExportButtonPrivate.h"
#include "shell/GlobalSettings.h"
#include "shell/tether/Product.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

// Rates and their texts are paired by index, so both arrays need the same length and order; the
// same goes for the depths below.
constexpr float kRates[] = {44100.0f, 88200.0f, 96000.0f};
constexpr const wchar_t* kRateTexts[] = {L"44100", L"88200", L"96000"};
constexpr std::uint32_t kDepths[] = {16, 24, 32};
constexpr const wchar_t* kDepthTexts[] = {L"16", L"24", L"32"};

/// The entry runs command when it is pressed.
void SetCommand(GLX::Object& entry, const Vantor::FnOfType<void()>& command) {
  // Entries act on the press, not on the release.
  GLX::SetEventHandlerVoid(entry, GLX::MsgID::kMouseDown, command);
}

/// The 4 bytes stored under key, if there are exactly 4.
template <class T>
bool ReadStored(Vantor::Data::Dynamic& settings, Key32 key, T& value) {
  const ORV::Bytes* stored = ORV::FindSetting(settings, key);
  // A setting that is absent or of another size leaves value untouched, so the caller's default
  // stands.
  if (!stored || stored->GetValue().GetSize() != sizeof value) return false;
  std::memcpy(&value, stored->GetValue().GetData(), sizeof value);
  return true;
}

// Writes exactly sizeof value bytes, the size ReadStored insists on, so a setting must be stored
// and read with types of equal size.
template <class T>
void Store(Vantor::Data::Dynamic& settings, Key32 key, T value) {
  Vantor::Array<unsigned char> bytes;
  bytes.SetSize(sizeof value);
  std::memcpy(bytes.GetData(), &value, sizeof value);
  ORV::StoreSetting(settings, key, std::move(bytes));
}

}  // namespace

void ExportButton::Private::FillOptions(ExportButton& control, GLX::Menu& menu) {
  // The menu is rebuilt from scratch, so its marks and folder reflect the settings at the moment
  // of filling.
  menu.Clear();
  const Vantor::Reference<ExportButton> held(control);
  SetCommand(menu.AddItem(L"Set Drag-Drop Render Folder", GLX::Text::kClipNone),
             [held] { SelectDragDropAudioExportPath(*held); });
  // The path is copied into the command, which therefore opens the folder that was set when the
  // menu was filled.
  const Vantor::WString folder = Plexa::GetAudioExportFolder(control.mProduct);
  SetCommand(menu.AddItem(L"Open Drag-Drop Render Folder", GLX::Text::kClipNone),
             [folder] { Vantor::System::Launch(folder.GetView()); });
  menu.AddSeparator();

  // The quality commands capture this pointer, not the strip, so the settings must outlive the
  // menu's entries.
  Vantor::Data::Dynamic* settings = &control.mSettings;
  const float rate = GetStoredRate(*settings);
  const float* rateEnd = kRates + std::size(kRates);
  // Auto is marked for 0 as well as for a rate outside the list. Exact comparison works because
  // the menu stores these same constants.
  const bool rateListed = std::find(kRates, rateEnd, rate) != rateEnd;
  GLX::Menu& rates = menu.AddSubMenu(L"SampleRate", GLX::Text::kClipNone);
  SetCommand(GLX::AddMenuOption(rates, L"Auto", !rateListed),
             [settings] { SetQuality(*settings, kSampleRateKey, 0.0f); });
  rates.AddSeparator();
  for (std::size_t i = 0; i < std::size(kRates); ++i)
    SetCommand(GLX::AddMenuOption(rates, kRateTexts[i], rate == kRates[i]),
               [settings, value = kRates[i]] { SetQuality(*settings, kSampleRateKey, value); });

  // The depth has no Auto entry: with nothing stored the default of 24 is marked, and a depth
  // outside the list marks none.
  const std::uint32_t depth = GetStoredDepth(*settings);
  GLX::Menu& depths = menu.AddSubMenu(L"BitDepth", GLX::Text::kClipNone);
  for (std::size_t i = 0; i < std::size(kDepths); ++i)
    SetCommand(GLX::AddMenuOption(depths, kDepthTexts[i], depth == kDepths[i]),
               [settings, value = kDepths[i]] { SetQuality(*settings, kBitDepthKey, value); });
}

void ExportButton::Private::SelectDragDropAudioExportPath(ExportButton& control) {
  const Vantor::WString current = Plexa::GetAudioExportFolder(control.mProduct);
  const Vantor::WString chosen = GLX::ShowFolderDialog(L"Select Export Folder", current.GetView());
  // A cancelled dialog returns an empty path, tested first because GetSize() - 1 needs at least
  // one character. The slash is required because the dated folder's name is appended directly to
  // this path.
  if (chosen.Empty() || chosen[chosen.GetSize() - 1] != L'/') return;
  Plexa::SetAudioExportFolder(control.mProduct, chosen.GetView());
}

float ExportButton::Private::GetStoredRate(Vantor::Data::Dynamic& settings) {
  float rate = 0.0f;
  // The result can be ignored: on failure rate keeps its 0, which the render takes as the engine's
  // own rate.
  ReadStored(settings, kSampleRateKey, rate);
  return rate;
}

std::uint32_t ExportButton::Private::GetStoredDepth(Vantor::Data::Dynamic& settings) {
  std::uint32_t depth = ExportRender::kDefaultBitDepth;
  ReadStored(settings, kBitDepthKey, depth);
  return depth;
}

// Both overloads store 4 bytes, so the size check in ReadStored cannot tell a float from an
// integer. The argument's type has to fit the key: float for the sample rate, unsigned for the bit
// depth.
void ExportButton::Private::SetQuality(Vantor::Data::Dynamic& settings, Key32 key, float value) {
  Store(settings, key, value);
}

void ExportButton::Private::SetQuality(Vantor::Data::Dynamic& settings, Key32 key, std::uint32_t value) {
  Store(settings, key, value);
}

}  // namespace Kerf::Editor
