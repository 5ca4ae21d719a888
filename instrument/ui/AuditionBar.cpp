#include "instrument/ui/AuditionBar.h"

#include "audio/dsp/Sample.h"
#include "framework/core/ByteOrder.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Hex.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/tree/FindAncestor.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Audition.h"
#include "instrument/engine/ParamFactories.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/Streamer.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/ValueDisplay.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Database.h"
#include "services/quarry/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tether/Library.h"

#include <cstdint>

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::WStringView;

namespace {

/// The whole sample: first frame 0, every frame.
const Engine::Audition::Range kWholeSample{0u, 0xFFFFFFFFu};
/// The cycle button blinks while cycling: opacity 1.0 to 1.0 (the style's
/// own flash states do the rest) every quarter second.
constexpr float kFlashPeriod = 0.25f;

/// Appends a slash and id as the eight hex digits of its four bytes in memory order.
void AppendId(Vantor::CString& path, std::uint32_t id) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, id);
  path.Append('/');
  path.Append(Vantor::Data::BytesToHex({bytes, 4}, false).GetView());
}

/// An online item, or a file of one of the sample formats.
bool IsPreviewable(WStringView path) {
  if (Vantor::StartsWith(path, Nimbus::Locator::kCld)) return true;
  for (const Vantor::WString& format : DSP::Sample::GetFormats())
    if (Vantor::File::CheckExtension(path, format.GetView())) return true;
  return false;
}

}  // namespace

AuditionBar::AuditionBar(Instance& instance, const HintFile& hints) : AuditionBar(instance.GetAudition(), hints) {}

AuditionBar::AuditionBar(Engine::Audition& audition, const HintFile& hints)
    : mAuditionModule(audition),
      mSettings(&ORV::global->GetSettings()),
      mHints(hints),
      mProgress(Key32()),
      mVolume(Key32()) {
  SetHint(mCycle, hints, Key32("Cycle"));
  SetHint(mAudition, hints, kAuditionSetting);
  SetHint(mVolume, hints, Key32("AuditionVolume"));
  mCycle.SetStyle(StyleOrNull(StyleID::kBrowserFooterCycle));
  mCycle.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mAudition.SetStyle(StyleOrNull(StyleID::kBrowserFooterAudition));
  mAudition.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter);
  mProgress.SetStyle(StyleOrNull(StyleID::kBrowserFooterAuditionProgress));
  mProgress.EnableMouse(false, false);
  mVolume.SetStyle(StyleOrNull(StyleID::kBrowserFooterVolume));
  mVolume.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter);
  mVolume.SetDefault(kDefaultVolume);
  mVolume.SetValue(mAuditionModule.GetVolume());
  mCycle.SetParent(*this);
  mAudition.SetParent(*this);
  mVolume.SetParent(*this);
  // Shown from the start, so the first update only has to hide them.
  GLX::SkipEnter(mAudition, 0);
  GLX::SkipEnter(mVolume, 0);
  EnableOnAttachDetachWindow(true);
}

AuditionBar::~AuditionBar() = default;

void AuditionBar::EnableAudition(bool allowed) {
  mAllowed = allowed;
  Update();
}

void AuditionBar::EnableAdd(bool on) {
  if (!on) {
    mAdd.Detach();
    return;
  }
  // The sheet names the footer's add button in lower case.
  GLX::Style& footer = const_cast<GLX::Style&>(StyleOrNull(StyleID::kBrowserFooter));
  mAdd.SetStyle(footer.QueryChildByID(Key32("add"), *Vantor::Detail::NullInstance<GLX::Style>::instance));
  mAdd.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mAdd.SetParent(*this);
  mAdd.SendBottom();
}

bool AuditionBar::Audition(WStringView path) {
  if (CycleMode()) return Open(path);
  // Only samples and online items preview: any other file read as a sample
  // would stay in the sample pool under its path, where a preset that is
  // opened next looks for its own loop.
  if (mMode & kPreview) return IsPreviewable(path) && StartAudition(path);
  return false;
}

bool AuditionBar::StartAudition(WStringView path) {
  // An online item plays its own preview chunk, never a file that a search
  // folder finds by the item's name (a factory preset of the same name).
  if (Vantor::StartsWith(path, Nimbus::Locator::kCld)) return Quarry::Session::IsAwake() && StartCloudAudition(path);
  if (Exists(ORV::global->GetFileSystem(), path)) {
    mProgress.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
    mProgress.SetParent(mAudition);
    EnableOnClock(true);
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(path);
    return mAuditionModule.Start(*sample, false, kWholeSample);
  }
  return false;
}

bool AuditionBar::StartCloudAudition(WStringView path) {
  Nimbus::Detail::CloudPath ids;
  if (!Nimbus::Detail::ParseCloudPath(path, ids)) return false;
  const Quarry::Database& database = Quarry::session->Retrieve(Key32(Nimbus::kNamespace), Key32(ids.database));
  const Vantor::WString chunk = database.GetChunkPath(ids.record, Key32(ids.chunk));
  if (Vantor::System::Exists(chunk)) return StartAudition(chunk);
  StartStream(database, ids, chunk);
  return true;
}

void AuditionBar::StartStream(const Quarry::Database& database, const Nimbus::Detail::CloudPath& ids,
                              const Vantor::WString& chunk) {
  // The ids as the locator writes them, whatever case or length of digits the path had.
  Vantor::CString path("nimbus");
  AppendId(path, database.GetClassKey().GetValue());
  AppendId(path, ids.record);
  AppendId(path, ids.chunk);
  const Vantor::Reference<Nimbus::Streamer> streamer(
      new (Vantor::Heap{}) Nimbus::Streamer(*this, tether::Detail::GetServer(), std::move(path), chunk));
  {
    // The streamer before comes back here and ends, with its download, before this one starts.
    Vantor::Reference<Vantor::Object> stored(*streamer);
    OnStoreObject(Nimbus::Streamer::GetAddress(), stored);
  }
  streamer->Start();
}

bool AuditionBar::Open(WStringView path) {
  StopAudition();
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<Vantor::WString>::Set(fields, kPathProperty, Vantor::WString(path));
  return GLX::Event::Emit(*this, kOpenFileEvent, std::move(fields));
}

void AuditionBar::StopAudition() {
  EnableOnClock(false);
  mAuditionModule.Stop();
  mProgress.Detach();
}

void AuditionBar::OnClock(float) {
  if (!mAuditionModule.Playing()) {
    StopAudition();
    return;
  }
  mProgress.SetValue(mAuditionModule.GetProgress());
}

void AuditionBar::OnAttachWindow() {
  const bool preview = ORV::ReadBoolSetting(*mSettings, kAuditionSetting, true);
  mMode = static_cast<unsigned char>((mMode & kCycle) | (preview ? kPreview : 0));
  mVolume.SetValue(mAuditionModule.GetVolume());
  Update();
  GLX::Core::Window& window = GetWindow();
  if (!window.IsA<GLX::Window>()) return;
  GLX::SetHotKey(static_cast<GLX::Window&>(window), kHotKey, Vantor::System::kKeyEscape, [this] { StopAudition(); },
                 false, false);
}

void AuditionBar::OnDetachWindow() {
  GLX::Core::Window& window = GetWindow();
  if (window.IsA<GLX::Window>()) GLX::ClearHotKey(static_cast<GLX::Window&>(window), kHotKey);
}

void AuditionBar::OnUpdate() {
  GLX::Select(mAudition, (mMode & kPreview) != 0);
  if (mAllowed && !CycleMode()) {
    GLX::Enter(mAudition, 1);
    GLX::Enter(mVolume, 1);
    GLX::Enable(mVolume, (mMode & kPreview) != 0);
  } else {
    GLX::Exit(mAudition, false);
    GLX::Exit(mVolume, false);
  }
  GLX::Select(mCycle, CycleMode());
  GLX::SetOpacity(mCycle, Key32(), 1.0f, GLX::Detail::CStyle::kRenderFalse);
  if (CycleMode())
    GLX::Play(mCycle, Key32(), GLX::CreateFlash(mCycle, Key32(), 1.0f, 1.0f, kFlashPeriod));
  else
    GLX::Stop(mCycle, Key32());
}

bool AuditionBar::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseDown) {
    if (Vantor::Data::Detail::Setter<bool>::Get(msg, GLX::Property::kRmb, false)) return false;
    if (&source == &mCycle) OnClickCycle();
    if (&source == &mAudition) OnClickAudition();
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kTransaction) {
    ShowVolume();
    return true;
  }
  return false;
}

void AuditionBar::OnClickCycle() {
  if (mAuditionModule.Playing()) StopAudition();
  mMode ^= kCycle;
  Update();
}

void AuditionBar::OnClickAudition() {
  // A click while a preview plays only stops it.
  if (mAuditionModule.Playing()) {
    StopAudition();
    return;
  }
  mMode ^= kPreview;
  ORV::StoreBoolSetting(*mSettings, kAuditionSetting, (mMode & kPreview) != 0);
  Update();
}

void AuditionBar::ShowVolume() {
  const float volume = mVolume.GetValue();
  mAuditionModule.SetVolume(volume);
  MainView* view = GLX::Core::FindAncestor<MainView>(*this);
  if (!view) return;
  Vantor::WString text;
  Engine::VolumeToString(DSP::Integral32(volume), text);
  ValueDisplay& display = view->GetValueDisplay();
  display.Display(Vantor::WString(L"Volume"), text);
  display.ClearMod(Key32());
}

}  // namespace Plexa
