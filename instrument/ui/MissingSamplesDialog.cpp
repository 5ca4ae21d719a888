#include "instrument/ui/MissingSamplesDialog.h"

#include "audio/dsp/Sample.h"
#include "audio/sampler/Engine.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Label.h"
#include "instrument/ui/FindFolders.h"
#include "shell/Library.h"

namespace Plexa {

namespace {

using Vantor::WString;
using Vantor::WStringView;
namespace GLX = Vantor::GLX;

Vantor::File::ResourcePool& Pool() { return ORV::global->GetResourcePool(); }

unsigned int SampleType() { return Vantor::Detail::TypeIndexOf<DSP::Sample>(); }

/// "Locate 'name'".
WString LocateTitle(WStringView name) {
  WString title(L"Locate '");
  title.Append(name);
  title.Append(L'\'');
  return title;
}

GLX::Button& MakeButton(const wchar_t* text, const GLX::Style& style) {
  GLX::Button& button = *new (Vantor::Heap{}) GLX::Button(WString(text));
  button.SetStyle(style);
  return button;
}

}  // namespace

MissingSamplesDialog::MissingSamplesDialog(Instance& instance, GLX::Object& parent)
    : Dialog(parent, L"Missing Samples"),
      mInstance(instance),
      mGraphics(&ORV::Graphics::Aquire()),
      mPoolListener(Pool(), [this](Vantor::File::ResourcePoolNotification kind, WStringView first,
                                   WStringView second) { OnResourcePoolNotification(kind, first, second); }),
      mPages{Vantor::Reference<GLX::Object>(new (Vantor::Heap{}) GLX::Object()),
             Vantor::Reference<GLX::Object>(new (Vantor::Heap{}) GLX::Object())},
      mTabs(new (Vantor::Heap{}) Tabs(*mGraphics)),
      mList(new (Vantor::Heap{}) List(*mGraphics)),
      mLocate(MakeButton(L"Locate", mGraphics->dialogButton)),
      mDiscard(MakeButton(L"Discard", mGraphics->dialogButton)) {
  SetStyle(mGraphics->largeDialog);
  mTabs->AddItem_(mTabs->GetTabStyle(), L"Folders", *mPages[kFolders]);
  mTabs->AddItem_(mTabs->GetTabStyle(), L"Files", *mPages[kFiles]);
  mFoldersTab = &mTabs->GetTab(kFolders);
  mTabs->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mTabs->SetParent(GetBody());
  mList->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  GetList().SetCreateCallback([this](unsigned int index) -> GLX::Object& { return OnCreateItem(index); });
  mLocate->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mDiscard->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  mLocate->SetParent(GetFooter());
  mDiscard->SetParent(GetFooter());
  SetMode(kFolders);
  OnResourcePoolNotification(Vantor::File::kChanged, WStringView(), WStringView());
}

MissingSamplesDialog::~MissingSamplesDialog() = default;

void MissingSamplesDialog::ResolveFile(const WString& path) {
  const auto parts = Vantor::File::SplitFilename(path.GetView());
  const WStringView folder = parts.Get<0>();
  const WStringView name = parts.Get<1>();
  Vantor::Array<WString> extensions;
  extensions.Append(WString(Vantor::File::GetExtension(name)));
  const WString chosen = GLX::ShowFileDialog(false, LocateTitle(name).GetView(), extensions.GetView(), folder);
  if (!chosen.Empty()) Pool().Locate(SampleType(), path.GetView(), chosen.GetView());
}

void MissingSamplesDialog::SetMode(unsigned int mode) {
  mMode = mode;
  ++mUpdating;
  mTabs->GetPages().SetIndex(mode);
  --mUpdating;
}

bool MissingSamplesDialog::FindFolders() {
  mFolders = Plexa::FindFolders(mFiles.GetView());
  return !mFolders.Empty();
}

void MissingSamplesDialog::OnResourcePoolNotification(Vantor::File::ResourcePoolNotification, WStringView,
                                                      WStringView) {
  const GLX::Core::Context access;
  if (Pool().HasMissingItems()) {
    if (!IsVisible()) {
      GetList().SelectNone();
      Show();
    }
  } else {
    Close();
  }
  Update();
}

void MissingSamplesDialog::CollectMissingFiles() {
  mFiles.Clear();
  Vantor::File::ResourcePool& pool = Pool();
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  Nodal::Module::ResourceMap paths;
  Sampler::CollectMissingSamples(mInstance.GetEngine(), paths);
  for (const auto& entry : paths) {
    const Vantor::File::ResourcePool::Token* token = pool.Query(lock, entry.value, entry.key.GetView());
    if (token && token->missing) mFiles.Append(token->path);
  }
}

void MissingSamplesDialog::OnUpdate() {
  Dialog::OnUpdate();
  CollectMissingFiles();
  if (FindFolders()) {
    GLX::Detail::Show(*mFoldersTab);
  } else {
    GLX::Detail::Hide(*mFoldersTab);
    SetMode(kFiles);
  }
  GLX::Object& page = *mPages[mMode];
  if (&mList->GetParent() != &page) mList->SetParent(page);
  GetList().SetSelectionMode(mMode == kFolders ? GLX::AbstractList::kSingle : GLX::AbstractList::kMulti);
  if (mFiles.Empty()) {
    GetList().SelectNone();
    Close();
    return;
  }
  GetList().SetNumItem(GetEntries().GetSize());
}

void MissingSamplesDialog::Close() {
  if (IsVisible()) Hide();
  SetMode(kFolders);
}

GLX::Object& MissingSamplesDialog::OnCreateItem(unsigned int index) {
  const Vantor::Array<WString>& entries = GetEntries();
  const WStringView text = index < entries.GetSize() ? entries[index].GetView() : WStringView();
  return *new (Vantor::Heap{}) ORV::StyledType<GLX::Label, 7>(*mGraphics, text, GLX::Text::kClipPath);
}

const Vantor::Array<WString>& MissingSamplesDialog::GetEntries() const noexcept {
  return mMode == kFolders ? mFolders : mFiles;
}

GLX::AbstractList::Selection MissingSamplesDialog::GetSelection() const {
  GLX::AbstractList::Selection selection;
  GetList().OnGetSelection(selection);
  return selection;
}

void MissingSamplesDialog::OnClickLocate() {
  const Vantor::Array<WString> entries(GetEntries());
  if (entries.Empty()) return;
  const GLX::AbstractList::Selection selection = GetSelection();
  const unsigned int index = selection.Empty() ? 0 : selection[0].key;
  if (index >= entries.GetSize()) return;
  if (mMode == kFiles) return ResolveFile(entries[index]);
  const WString& folder = entries[index];
  const WStringView name = Vantor::File::SplitFilename(Vantor::File::RemoveStroke(folder.GetView())).Get<1>();
  const WString chosen = GLX::ShowFolderDialog(LocateTitle(name).GetView(), folder.GetView());
  if (!chosen.Empty()) Pool().LocateFolder(folder.GetView(), chosen.GetView());
}

void MissingSamplesDialog::OnClickDiscard() {
  // Copied: each discard notifies, and the lists may be rebuilt meanwhile.
  const Vantor::Array<WString> entries(GetEntries());
  const Vantor::Array<WString> files(mFiles);
  const GLX::AbstractList::Selection selection = GetSelection();
  Vantor::File::ResourcePool& pool = Pool();
  if (selection.Empty()) {
    // The pool is shared by every instance in the process: giving up all
    // its missing items would take another instance's samples unseen.
    for (const WString& file : files) pool.Discard(SampleType(), file.GetView());
    return;
  }
  for (const auto& selected : selection) {
    if (selected.key >= entries.GetSize()) continue;
    const WStringView entry = entries[selected.key].GetView();
    if (mMode == kFiles)
      pool.Discard(SampleType(), entry);
    else
      pool.DiscardFolder(entry);
  }
  GetList().SelectNone();
}

bool MissingSamplesDialog::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  if (&source == &GetList() && id == GLX::MsgID::kListSelect) return true;
  if (&source == &GetList() && id == GLX::MsgID::kListLoad) {
    OnClickLocate();
    return true;
  }
  if (&source == mTabs.Get() && id == GLX::MsgID::kSelect) {
    if (mUpdating != 0) return true;
    const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kSelect);
    if (index > kFiles) return true;
    mMode = index;
    GetList().SelectNone();
    Update();
    return true;
  }
  const unsigned char click = GLX::IsClick(msg);
  if (click == 0 || (click & 2u) != 0) return Dialog::OnMessage(source, msg);
  if (&source == mLocate.Get()) {
    OnClickLocate();
    return true;
  }
  if (&source == mDiscard.Get()) {
    OnClickDiscard();
    return true;
  }
  return Dialog::OnMessage(source, msg);
}

}  // namespace Plexa
