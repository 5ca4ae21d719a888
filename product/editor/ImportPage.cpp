/*
 * Lets the user pick a source folder, an output folder and whether samples are embedded, then
 * starts a batch import. The choices live in mSettings, which is packed as a whole into one global
 * setting per import kind. Each press changes mSettings, saves it and calls OnUpdate, which loads
 * it again and redraws the rows from it. Next gets its action only once both folders are known;
 * Start then hands the job to the wizard and replaces the page with a progress page.
 */
#include "product/editor/ImportPage.h"

#include "framework/core/Decoder.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/FindAncestor.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Library.h"
#include "instrument/app/Folders.h"
#include "product/editor/BatchImportCompletion.h"
#include "product/editor/BatchImportDialog.h"
#include "product/editor/ImportPageUpdaterHack.h"
#include "product/engine/Engine.h"
#include "services/nimbus/ModuleMetaData.h"
#include "shell/DialogTexts.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"

namespace Kerf {

using namespace Vantor;
using GLX::Object;

namespace {

// As with the other views here, the number is the text's length and must follow any change of
// wording.
constexpr WStringView kPageTitle{L"Select Source & Destination Folders", 35};
constexpr WStringView kSelectPath{L"Select Path", 11};
// One chooser title for both kinds.
constexpr WStringView kSourceTitle{L"Select RMX Folder", 17};
constexpr WStringView kOutputTitle{L"Select Output Folder", 20};

void PlaceInFlow(Object& child, Object& parent) {
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  child.SetParent(parent);
}

// Returns an empty text when nothing is stored, which the page treats as no folder chosen.
WString ReadText(Data::Dynamic& settings, Key32 key) {
  WString text;
  if (const ORV::Bytes* stored = ORV::FindSetting(settings, key))
    Data::Detail::Packer<WString>::Unpack(stored->GetValue().GetView(), text);
  return text;
}

void StoreText(Data::Dynamic& settings, Key32 key, WStringView text) {
  Array<unsigned char> bytes;
  // Uses the same Packer as ReadText; the two must stay in step or stored paths become unreadable.
  Data::Detail::Packer<WString>::Pack(text, bytes);
  ORV::StoreSetting(settings, key, std::move(bytes));
}

// The action holds a plain pointer, so the wizard must outlive the button that carries it.
FnOfType<void()> CloseAction(ORV::Wizard& wizard) {
  ORV::Wizard* owner = &wizard;
  return [owner] { owner->Close(); };
}

/// A row's value: the folder, active, or the prompt, inactive.
void ShowFolder(ImportPage::Row& row, const WString& folder) {
  row.value.Activate(!folder.Empty());
  GLX::SetText(row.value, folder.Empty() ? WString(kSelectPath) : folder, Key32());
  row.Accommodate();
}

}  // namespace

ImportPage& ImportPage::Create(ORV::Wizard& wizard, Engine& engine, BatchImport kind) {
  // The wizard keeps the shell's look alive for its pages.
  Data::Detail::Setter<ORV::Graphics>::Set(wizard, kLook, ORV::Graphics::Aquire());
  // The page is created only after the look is acquired, because its constructor dereferences
  // ORV::graphics throughout.
  ImportPage& page = *new (Heap{}) ImportPage(wizard, engine, kind);
  // The constructor leaves the rows without folders and Next without an action; this first update
  // fills both in from the saved settings.
  page.OnUpdate();
  return page;
}

// Builds the fixed layout only and reads no settings. Cancel can close the wizard at once, while
// Next starts with an empty action.
ImportPage::ImportPage(ORV::Wizard& wizard, Engine& engine, BatchImport kind)
    : StyledType(*ORV::graphics, WString(kPageTitle)),
      mEngine(engine),
      mKind(kind),
      mSourceSection(*ORV::graphics, WString(L"Source")),
      mOutputSection(*ORV::graphics, WString(L"Output")),
      mSourceRow(*ORV::graphics, L"Path", WStringView()),
      mOutputRow(*ORV::graphics, L"Path", WStringView()),
      mEmbedToggle(*ORV::graphics, WString(L"Embed Samples")),
      mCancel(ORV::SetWizardButton(*this, false, ORV::kCancel, CloseAction(wizard))),
      mNext(ORV::SetWizardButton(*this, true, ORV::kNext, FnOfType<void()>())) {
  for (Row* row : {&mSourceRow, &mOutputRow}) {
    GLX::SetTextClip(row->value, GLX::Text::kClipPath, Key32());
    row->Accommodate();
  }
  // Rows go into their sections and the sections into the page, in the order they should appear,
  // as every child is placed inline.
  PlaceInFlow(mSourceRow, mSourceSection.GetBody());
  PlaceInFlow(mOutputRow, mOutputSection.GetBody());
  PlaceInFlow(mEmbedToggle, mOutputSection.GetBody());
  PlaceInFlow(mSourceSection, GetBody());
  PlaceInFlow(mOutputSection, GetBody());
}

ImportPage::~ImportPage() = default;

void ImportPage::Load() {
  // Reset first, so that values from an earlier load do not linger when nothing is stored for this
  // kind.
  File::ibinary.OnReset(mSettings);
  if (const ORV::Bytes* stored = ORV::FindSetting(Plexa::GetGlobalSettings(), kKeys[mKind]))
    File::ibinary.OnUnpack(stored->GetValue().GetView(), mSettings, File::ErrorHandler());
}

void ImportPage::Save() {
  Array<unsigned char> bytes;
  File::ibinary.OnPack(mSettings, bytes);
  // The key depends on the import kind, so each kind remembers its own folders and embed choice.
  ORV::StoreSetting(Plexa::GetGlobalSettings(), kKeys[mKind], std::move(bytes));
}

WString ImportPage::GetSource() { return ReadText(mSettings, kSource); }

// Samples are embedded unless the user has turned it off.
bool ImportPage::GetEmbed() { return ORV::ReadBoolSetting(mSettings, kEmbed, true); }

WString ImportPage::GetDest() {
  // Tests whether the setting exists, not whether its text is empty: any stored value wins over
  // the default, which is the kind's subfolder of the user's presets folder.
  if (ORV::FindSetting(mSettings, kDest)) return ReadText(mSettings, kDest);
  WString folder = Plexa::GetUserPresetsFolder(*Plexa::Nimbus::GetMetaData(mEngine));
  folder.Append(kImportSubfolders[mKind]);
  folder.Append(L'/');
  return folder;
}

// Takes the root from the importer itself, so the folder offered for browsing is computed by the
// importer's own rule.
WString ImportPage::GetBrowsePath(WStringView source, WStringView output) {
  return BatchImporter::GetOutputRoot(source, output);
}

void ImportPage::OnUpdate() {
  // Replaces mSettings with what is stored globally, so a change not yet saved is lost here.
  Load();
  const WString source = GetSource();
  const WString output = GetDest();
  ShowFolder(mSourceRow, source);
  ShowFolder(mOutputRow, output);
  // The output has a default, so a fresh page waits only for the source.
  const bool ready = !source.Empty() && !output.Empty();
  ImportPage* self = this;
  // The action is set again on every update, and an empty one takes it away when a folder is
  // lacking.
  ORV::SetWizardButton(*this, true, ORV::kNext,
                       ready ? FnOfType<void()>([self] { self->Start(); }) : FnOfType<void()>());
  mNext.Select(ready);
  mEmbedToggle.Select(GetEmbed());
}

// Two places are involved: the chosen folder goes into the page's own settings under setting,
// while the dialog keeps its last folder in the global settings under place.
void ImportPage::ChooseFolder(Key32 setting, Key32 place, WStringView title) {
  const WString chosen = GLX::ShowFolderDialog(Plexa::GetGlobalSettings(), place, title,
                                               System::GetPath(System::kFolderDesktop).GetView());
  // A cancelled dialog keeps the earlier choice.
  if (!chosen.Empty()) StoreText(mSettings, setting, chosen.GetView());
}

bool ImportPage::OnMessage(Object& source, GLX::Msg& msg) {
  if (msg.GetID() != GLX::MsgID::kMouseDown) return StyledType::OnMessage(source, msg);
  if (&source == &mSourceRow) ChooseFolder(kSource, kSourcePlace, kSourceTitle);
  if (&source == &mOutputRow) ChooseFolder(kDest, kOutputPlace, kOutputTitle);
  // Only the stored value is flipped; the toggle itself changes when OnUpdate reads it back.
  if (&source == &mEmbedToggle) ORV::StoreBoolSetting(mSettings, kEmbed, !GetEmbed());
  // Must come before OnUpdate, which reloads from the global settings and would otherwise undo the
  // change just made.
  Save();
  OnUpdate();
  return true;
}

void ImportPage::Start() {
  ORV::Wizard* wizard = Vantor::GLX::Core::FindAncestor<ORV::Wizard>(*this);
  // The folders are read anew rather than captured when Next was armed, hence the repeated test
  // for empty ones.
  const WString source = GetSource();
  const WString output = GetDest();
  if (!wizard || source.Empty() || output.Empty()) return;
  BatchImportCompletion completion(*wizard, mEngine, mKind, GetBrowsePath(source.GetView(), output.GetView()));
  Reference<ORV::ThreadPool::Job> job =
      StartBatchImport(mKind, source.GetView(), output.GetView(), GetEmbed(), completion);
  // The wizard holds the job from here on, so the job does not depend on this page staying its
  // content.
  Data::Detail::Setter<ORV::ThreadPool::Job>::Set(*wizard, kJob, *job);
  wizard->SetModal(true);
  Object& progress = ORV::CreateProgressPage(*wizard, UpdaterHack::GetText(0.0f).GetView());
  // The updater sits on the progress page and is driven by the clock, following the job while it
  // runs.
  UpdaterHack& updater = *new (Heap{}) UpdaterHack(*job, progress);
  updater.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
  updater.SetParent(progress);
  updater.EnableOnClock(true);
  // Comes last, once the progress page is complete, because it takes this page's place in the
  // wizard.
  wizard->SetContent(progress, true);
}

}  // namespace Kerf
