/*
 * Carries out the list's file work on the rows in mItems, using full paths built from the
 * browser's current folder. Drag and DeleteSelection act on the selection, Rename on the focus
 * row, and MoveFiles on paths handed in. Trashing and moving go on past a failed file and gather
 * the failures into one message for Notify. Nothing here edits mItems; rows change when the folder
 * is listed again. Callbacks that run later hold the browser and not the list, because navigation
 * can replace the list in the meantime.
 */
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleRef.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/widgets/BeginTextEdit.h"
#include "framework/gui/widgets/GetFocus.h"
#include "framework/gui/widgets/Label.h"
#include "framework/system/Files.h"
#include "instrument/engine/Audition.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/FileBrowserTrash.h"
#include "shell/Notifications.h"

#include <ctime>

// What the folder list does with its files: drags of samples or paths,
// trashing, new folders, renaming in place and moving into a sub-folder.
// Names typed by the user or handed in by callers never reach outside the
// folder shown, and every file that stays where it was is reported.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::WString;
using Vantor::WStringView;
using Paths = Vantor::ObjectOf<Vantor::Array<WString>>;

namespace {

// The lengths are written by hand and count the trailing space but not the terminator, so "Could
// not move: " is 16. Changing a text means changing its number as well.
constexpr WStringView kNewFolder{L"New Folder", 10};
constexpr WStringView kTrashFailed{L"Kept, as it could not go to the trash: ", 39};
constexpr WStringView kRenameRefused{L"Not a name for a file: ", 23};
constexpr WStringView kRenameFailed{L"Could not rename ", 17};
constexpr WStringView kMoveFailed{L"Could not move: ", 16};

/// A name that stays one entry of the folder it is joined to.
bool IsPlainName(WStringView name) {
  // "." and ".." would lead to the folder itself or its parent. A stroke would add a path
  // component, and a null character would end the path early in calls that take terminated
  // strings. So "a/b" is refused, while ".wav" passes.
  if (name.Empty() || WString(name) == WStringView(L".", 1) || WString(name) == WStringView(L"..", 2)) return false;
  for (const wchar_t c : name)
    if (c == L'/' || c == L'\0') return false;
  return true;
}

void Notify(GLX::Object& source, WStringView lead, Vantor::ArrayViewOfType<const WString> names) {
  // Callers pass their list of failures without checking it, so an empty one must stay silent. Two
  // names after kMoveFailed read "Could not move: a.wav, b.wav".
  if (names.Empty()) return;
  WString text(lead);
  for (unsigned int i = 0; i < names.GetSize(); ++i) {
    if (i) text.Append(WStringView(L", ", 2));
    text.Append(names[i].GetView());
  }
  ORV::EmitNotification(source, text, FileBrowser::Directory::kNotificationKey);
}

}  // namespace

// The selection decides what is dragged; row, where the drag began, only supplies the text and
// style of the drag image.
void FileBrowser::Directory::Operations::Drag(Directory& list, unsigned int row) {
  if (row >= list.mItems.GetSize()) return;
  FileBrowser& browser = list.mBrowser;
  const Vantor::Reference<DSP::SampleRefs> samples(new (Vantor::Heap{}) DSP::SampleRefs());
  const Vantor::Reference<Paths> paths(new (Vantor::Heap{}) Paths());
  GLX::AbstractList::Selection selection;
  list.GetList().OnGetSelection(selection);
  for (unsigned int i = 0; i < selection.GetSize(); ++i) {
    const unsigned int index = selection[i].key;
    if (index >= list.mItems.GetSize() || list.mItems[index].isFolder) continue;
    const WString path = list.FullPath(index);
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(path);
    // A rate of exactly 1 marks a file that gave no sample, and its path is collected instead.
    if (sample->GetRate() != 1.0f)
      samples->GetValue().Append(DSP::SampleRef{sample, 0, DSP::SampleRef::kAll});
    else
      paths->GetValue().Append(path);
  }
  // A selection of folders alone ends here, before a listener or an image is attached to the
  // browser.
  if (samples->GetValue().Empty() && paths->GetValue().Empty()) return;

  // The drag can outlast this list, as the browser may change folder meanwhile, so the end handler
  // is given the browser.
  FileBrowser* owner = &browser;
  const Vantor::Reference<Vantor::Object> listener =
      GLX::CreateDragListener([](GLX::Core::Object&) {}, [owner](GLX::Core::Object&) { OnDragEnd(*owner); });
  Vantor::Data::Detail::Setter<Vantor::Object>::Set(browser, Vantor::Key32(), *listener);

  // The image is a label of its own, made like the row's and shown selected, so the row itself
  // stays in the list.
  const FileBrowser::Item& item = list.mItems[row];
  const Vantor::Reference<GLX::Label> image(new (Vantor::Heap{}) GLX::Label(item.name.GetView(), GLX::Text::kClipNone));
  image->SetStyle(*item.style);
  image->Select(true);
  GLX::SetBounds(*image, Vantor::Key32(), {list.GetSize().width, 0}, GLX::kLarge);
  Vantor::Data::Detail::Setter<GLX::Object>::Set(browser, Vantor::Key32(), *image);
  // Samples win: a file no sample format reads is left out of a drag of samples.
  if (!samples->GetValue().Empty())
    GLX::StartDrag(*image, *samples, Vantor::System::MouseCursor(0), Vantor::System::MouseCursor(0));
  else
    GLX::StartDrag(*image, *paths, Vantor::System::MouseCursor(0), Vantor::System::MouseCursor(0));
}

void FileBrowser::Directory::Operations::OnDragEnd(FileBrowser& browser) {
  // Selecting the row to drag may have started its audition, which ends with the drag.
  browser.mAudition.Stop();
  browser.OnRemoveObject(Vantor::Data::Detail::Setter<Vantor::Object>::AddressOf(Vantor::Key32()));
}

void FileBrowser::Directory::DeleteSelection() {
  GLX::AbstractList::Selection selection;
  GetList().OnGetSelection(selection);
  const WString trash = Detail::GetTrashFolder();
  // The time is taken once, so all files of one deletion carry the same moment into the trash.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  Vantor::Array<WString> kept;
  for (unsigned int i = 0; i < selection.GetSize(); ++i) {
    const unsigned int index = selection[i].key;
    // Folders in a mixed selection are passed over silently and do not count as kept.
    if (index >= mItems.GetSize() || mItems[index].isFolder) continue;
    if (!Detail::MoveToTrash(FullPath(index), trash, now)) kept.Append(mItems[index].name);
  }
  Notify(*this, kTrashFailed, kept);
  // The refresh has the monitor look at the folder now; a detached browser has no monitor, hence
  // the check.
  if (ORV::FolderMonitor* monitor = FileBrowser::Private::FindMonitor(mBrowser)) monitor->Refresh();
}

void FileBrowser::Directory::CreateFolder() {
  const WString folder = mBrowser.GetPath();
  // Number 0 stands for the bare name. If "New Folder" and "New Folder 1" exist, the third round
  // creates "New Folder 2" and returns.
  for (unsigned int number = 0;; ++number) {
    WString path(folder);
    path.Append(kNewFolder);
    if (number) {
      path.Append(L' ');
      path.Append(Vantor::ToWString(number).GetView());
    }
    if (Vantor::System::Exists(path)) continue;
    Vantor::System::CreateDirectory(path);
    return;
  }
}

void FileBrowser::Directory::Rename() {
  const unsigned int row = GLX::GetFocus(GetList());
  if (row >= mItems.GetSize()) return;
  GLX::Object* shown = nullptr;
  // Rows exist as objects only while they show, so the focus row is looked up among the list's
  // children. If it is scrolled out of view, none matches and no edit starts.
  for (GLX::Core::Object* child = GetList().GetFirst(); child; child = child->GetNext())
    if (GetList().OnGetIndex(static_cast<GLX::Object&>(*child)) == row) shown = static_cast<GLX::Object*>(child);
  if (!shown) return;
  FileBrowser* owner = &mBrowser;
  // The name is copied, since the callback may run after this list and its mItems are gone.
  const WString oldName = mItems[row].name;
  // While the flag is up, OnSelect ignores selection changes, so setting up the text field
  // auditions nothing, and the browser does not pull the focus back to the list.
  mRenameInProgress = true;
  GLX::ClearText(*shown, Vantor::Key32());
  GLX::Detail::BeginTextEdit(
      *shown, shown->GetBaseStyle(), oldName,
      [owner, oldName](const Vantor::Array<wchar_t>& text) { Operations::OnDone(*owner, oldName, text); },
      [](const Vantor::Array<wchar_t>&) {}, [owner] { owner->Open(owner->GetPath(), true); });
  mRenameInProgress = false;
}

// Joins both names to the folder shown and renames on disk. A refused name and a failed rename
// still reach the forced Open, which lists the folder afresh so that the rows match the disk.
void FileBrowser::Directory::Operations::OnDone(FileBrowser& browser, const WString& oldName,
                                                 const WString& newName) {
  const WString folder = browser.GetPath();
  if (newName == oldName) return;
  if (!IsPlainName(newName.GetView())) {
    Notify(browser, kRenameRefused, Vantor::ArrayViewOfType<const WString>(&newName, 1));
  } else {
    WString from(folder);
    from.Append(oldName.GetView());
    WString to(folder);
    to.Append(newName.GetView());
    if (!Vantor::System::Rename(from, to))
      Notify(browser, kRenameFailed, Vantor::ArrayViewOfType<const WString>(&oldName, 1));
  }
  browser.Open(folder, true);
}

// Each file keeps its own name: with "/home/me/" shown and folderName "Drums", "/tmp/kick.wav"
// goes to "/home/me/Drums/kick.wav". A folderName that is not a plain name moves nothing and
// reports the whole batch.
void FileBrowser::Directory::MoveFiles(WStringView folderName, Vantor::ArrayViewOfType<const WString> paths) {
  if (!IsPlainName(folderName)) {
    Notify(*this, kMoveFailed, paths);
    return;
  }
  WString target = mBrowser.GetPath();
  target.Append(folderName);
  target.Append(FileBrowser::Private::kStroke);
  Vantor::Array<WString> kept;
  for (const WString& path : paths) {
    WString to(target);
    to.Append(Vantor::File::SplitFilename(path.GetView()).Get<1>());
    // A failure does not stop the loop; the full path is kept, as the files may come from
    // different folders.
    if (!Vantor::System::Rename(path, to)) kept.Append(path);
  }
  Notify(*this, kMoveFailed, kept);
}

}  // namespace Plexa
