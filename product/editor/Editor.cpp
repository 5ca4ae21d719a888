#include "product/editor/Editor.h"

#include "audio/dsp/Sample.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/Folder.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/system/Library.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/InterfaceObject.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/ExportButton.h"
#include "product/editor/NewestVoice.h"
#include "product/editor/ParamArea.h"
#include "product/editor/Script.h"
#include "product/engine/Engine.h"

#include <cstdint>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

constexpr Vantor::WStringView kHintFileName{L"kerf-hints.txt", 14};
constexpr Vantor::WStringView kMilliseconds{L" ms", 3};
/// The page's id: the key of the product's name.
constexpr Key32 kPageID{"Kerf"};
static_assert(kPageID == Key32(0x7C87ECADu));
/// A voice's note id has this bit while its note is held.
constexpr std::uint32_t kNoteHeld = 0x8000u;

using StateBytes = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

}  // namespace

Editor::Editor(Engine& engine, Plexa::Instance& instance)
    : Plexa::Editor(engine),
      mEngine(engine),
      mSelection(*new (Vantor::Heap{}) Sampler::Selection(engine)),
      mHints(Plexa::HintFile::Retrieve(kHintFileName)),
      mStyles(&Styles::Aquire()),
      mInstance(instance),
      mSelectionListener(*mSelection, [this](Plexa::AbstractSelection::ChangeFlags) { Update(); }),
      mDrumMap(&Plexa::Engine::QueryInterface<Plexa::Engine::iDrumMap>(engine)),
      mSliceDisplay(*mSelection),
      mStart(*mStyles, L"Start", L""),
      mEnd(*mStyles, L"End", L""),
      mTailTime(*mStyles, L"", L""),
      mBpm(*mStyles, L"BPM", L""),
      mBeats(*mStyles, L"Beats", L""),
      mExport(*new (Vantor::Heap{}) ExportButton(*this)),
      mSliceSection(Vantor::WString(L"SLICE")),
      mSensitivity(Key32()),
      mParamArea(*new (Vantor::Heap{}) ParamArea(*this)),
      mMatrix(*mSelection),
      mTempFolder(Vantor::File::CreateTempFolder(Vantor::System::kFolderCaches)),
      mFocusListener(*mDrumMap, [this](Key32 key) { OnDrumMapFocus(key); }),
      mInstanceListener(instance,
                        [this](Key32 key) {
                          if (key != Plexa::Instance::kClosing) return;
                          // Out of the window the page saves its state now, and neither it
                          // nor its header's views reach the engine from then on.
                          const Vantor::Reference<Editor> held(this);
                          mSensitivityDrag.Stop();
                          Detach();
                        }),
      mSensitivityDrag(engine, [this] {
        Private::FocusFirstSlice(*this);
        Update();
      }) {
  if (Sampler::Group* first = Private::FirstSlice(mEngine)) mSelection->Select(*first);
  GLX::Detail::BeginForwarding(*this, mSliceDisplay, GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Plexa::HintFile, true>::Set(*this, Key32(), *mHints);
  SetID(kPageID);
  Private::BuildHeader(*this);
  Private::BuildSliceSection(*this);
  Private::BuildRows(*this);
  Private::BuildFooter(*this);
}

Editor::~Editor() {
  Vantor::File::DeletePath(mTempFolder.GetView());
  mTempFolder = Vantor::WString();
  mSliceDisplay.Detach();
  // Out of the column, the area goes with its member, while the styles and
  // the rows of the page it holds are still there.
  mParamArea->Detach();
  // The header, the export strip and the rows go with the children.
  Clear();
}

void Editor::OnDrumMapFocus(Key32 key) {
  const Sampler::GroupList& groups = mEngine.GetComponent().GetGroups();
  for (Sampler::Group& group : groups) {
    if (group.GetIndex() != (key.GetValue() & 0xFFFFu)) continue;
    mSelection->SetFocus(group);
    return;
  }
  if (Sampler::Group* first = Private::FirstSlice(mEngine)) mSelection->SetFocus(*first);
}

Vantor::WString Editor::MsToString(float value) {
  Vantor::WString text = Vantor::ToWString(value, 1);
  text.Append(kMilliseconds);
  return text;
}

void Editor::SetTarget(Target target) {
  mState.target = target;
  Update();
}

void Editor::SetTrack(bool on) {
  mState.track = on;
  Update();
}

void Editor::OnClock(float) {
  const Sampler::VoiceManager::VoiceRef* newest = NewestVoice(mEngine.GetVoiceManager());
  if (!newest) return;
  const Sampler::VoiceManager::VoiceRef& voice = *newest;
  const Sampler::VoiceBlock& block = voice.GetBlock();
  Sampler::Group& played = mEngine.GetLastPlayed();
  if (static_cast<const Sampler::Group*>(block.group) != &played) return;
  if ((block.noteId[voice.lane] & kNoteHeld) == 0) return;
  mSelection->SetFocus(played);
}

void Editor::OnReset() {}

void Editor::OnAttachWindow() {
  Plexa::Editor::OnAttachWindow();
  // The script may come at the next tick, before the views open.
  if (GetScriptProgram().Empty() || mScriptViews.GetSize() != 0) return;
  // The page's window shows once the attach is done: a view's window mapped
  // after it lies above it.
  mScriptViewOpener = Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &OpenScriptViews);
}

void Editor::OpenScriptViews(void* page) {
  Editor& self = *static_cast<Editor*>(page);
  // The timer holds the listener through this call.
  self.mScriptViewOpener = nullptr;
  if (Plexa::Engine::VantorVM* script = GetScript(self.mEngine))
    self.mScriptViews = ScriptView::OpenAll(*script, self.GetWindow().GetPlatformWindow());
}

void Editor::OnDetachWindow() {
  mScriptViewOpener = nullptr;
  mScriptViews.Clear();
  Plexa::Editor::OnDetachWindow();
}

void Editor::OnEncode() const {
  StateBytes::Set(GetModule().GetPropertySet(), PageState::kKey,
                  mState.Encode(const_cast<SliceDisplay&>(mSliceDisplay).GetSampleDisplay()));
}

bool Editor::OnDecode(unsigned int context) {
  const StateBytes::Box* stored = StateBytes::Find(GetModule().GetPropertySet(), StateBytes::AddressOf(PageState::kKey));
  if (!stored) return false;
  mState.Decode(stored->GetValue().GetView(), mSliceDisplay.GetSampleDisplay(), context);
  Update();
  return true;
}

void Editor::OnGetSupportedFileTypes(Vantor::Array<Vantor::WString>& types) const {
  for (Vantor::WString& format : DSP::Sample::GetFormats()) types.Append(std::move(format));
  types.Append(Vantor::WString(GetModule().OnGetFileExtension()));
}

void Editor::Private::Appear(GLX::Object& object, bool on) {
  if (on)
    GLX::Enter(object, GLX::kEnterFade);
  else
    GLX::Exit(object, false);
}

// Updates place their controls again: one placed so already keeps its place
// and draws nothing (bits 0-5 of the alignment byte are the three values).
void Editor::Private::Place(GLX::Object& object, GLX::Object& parent, GLX::Positioning positioning,
                            GLX::Orientation x, GLX::Orientation y) {
  const unsigned int alignment = positioning | x << 2 | y << 4;
  if (&object.GetParent() == &parent && (object.GetLayoutData().align_flags & 0x3Fu) == alignment) return;
  object.SetAlignment(positioning, x, y);
  object.SetParent(parent);
}

}  // namespace Kerf::Editor
