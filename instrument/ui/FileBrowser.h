#pragma once

#include "framework/core/Array.h"
#include "framework/core/Compare.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/file/Directory.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Vector.h"
#include "instrument/ui/AniPane.h"
#include "instrument/ui/AuditionBar.h"
#include "shell/ThreadPool.h"

#include <cstdint>

namespace Vantor::Data {
class Decoder;
class Encoder;
}  // namespace Vantor::Data

namespace Plexa {

class DragManager;
class HintFile;
class Instance;

namespace Engine {
class Audition;
}

/// The side pane that walks folders on disk and inside installed sound
/// packs: a header (up, the folder's name with the places menu, favourite),
/// the folder's list sliding in on every change of folder, and a footer
/// with the audition bar and Prev, Next and Options. Selecting a file hands
/// it to the audition bar; activating one opens it.
///
/// The folder shown is a level list, one DirState per path component, the
/// volume first ("" for paths under "/"), and one empty level after the
/// deepest folder; GetPath joins the levels up to the current one. Going
/// back into a folder on the same branch keeps the scroll positions of the
/// common levels. Main thread only.
///
///   FileBrowser browser(instance, hints);
///   browser.RegisterFileType(L"wav", sampleStyle);
///   browser.Open(L"/home/me/Samples/kick.wav", false);  // selects kick.wav
class FileBrowser : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(FileBrowser, Vantor::GLX::Object, "Plexa::FileBrowser")
 public:
  class Directory;
  struct Private;

  /// One level: the component's name, without stroke, and the vertical
  /// scroll origin its list had when the user last left it for another level.
  struct DirState {
    Vantor::WString name;
    float scroll = 0;

    /// The name's 16-bit count, one 16-bit unit per character (the low 16
    /// bits of both), then the scroll origin's 4 bytes.
    void Encode(Vantor::Data::Encoder& encoder) const;
    void Decode(Vantor::Data::Decoder& decoder);
  };

  /// One row of a folder list.
  struct Item {
    bool isFolder = false;
    Vantor::Reference<Vantor::GLX::Style> style;
    Vantor::WString name;
  };

  using FileTypes = Vantor::Sequence<Vantor::WString, Vantor::Reference<Vantor::GLX::Style>, Vantor::CaseInsensitive>;

  /// What a favourite search finds when the path is not a favourite.
  static constexpr unsigned int kNotFound = 0xFFFFFFFFu;

  /// The browser of instance's audition module.
  FileBrowser(Instance& instance, const HintFile& hints);
  FileBrowser(Engine::Audition& audition, const HintFile& hints);
  ~FileBrowser() override;

  /// Sets the row style of extension, replacing the one there.
  void RegisterFileType(Vantor::WStringView extension, Vantor::GLX::Style& style);
  /// Adds extension with the plain file row style unless it is there.
  void RegisterFileType(Vantor::WStringView extension);
  const FileTypes& GetFileTypes() const noexcept { return mFileTypes; }

  /// Shows a folder, or the folder of a file with the file's row selected
  /// (which neither auditions nor opens it). The level list is rebuilt only
  /// for another folder or with force. A path that names neither a folder
  /// nor a file in one changes nothing.
  void Open(Vantor::WStringView path, bool force);
  /// Installs and shows a ".sndpak" file; false for any other path or a
  /// pack that does not install.
  bool OpenSoundPack(Vantor::WStringView path);
  /// OpenSoundPack, else the audition bar opens the file in the editor.
  void OpenFile(Vantor::WStringView path);

  /// The levels 0 to the current one, each followed by a stroke.
  Vantor::WString GetPath() const;
  /// Shows level of the level list, sliding in from the left when going up.
  void SetLevel(unsigned int level);
  /// The level list's size less one.
  unsigned int GetBreadcrumbSize() const noexcept { return mLevels.GetSize() - 1; }
  unsigned int GetLevel() const noexcept { return mLevel; }
  const Vantor::Array<DirState>& GetLevels() const noexcept { return mLevels; }

  /// Where the browser is, little-endian, no padding:
  ///
  ///   field          bytes
  ///   -------------  ------------------------------------------------------
  ///   level count    4: N, the whole level list with its trailing empty level
  ///   levels         N times DirState::Encode
  ///   current level  4
  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Shows the level list and level that Encode wrote, sliding in from the
  /// right; the entry at the level of the list shown before keeps that
  /// list's scroll. Damaged input (a failed read, more levels than the bytes
  /// or 4096, a current level that is not a folder's) changes nothing.
  void Decode(Vantor::Data::Decoder& decoder);

  /// Reveals the current folder in the desktop's file manager.
  void OnOpenInOS();

  Directory& GetDirectory() const noexcept { return *mDirectory; }
  Detail::AniPane& GetPane() noexcept { return mPane; }
  AuditionBar& GetAuditionBar() noexcept { return mAuditionBar; }
  const Vantor::Array<Vantor::WString>& GetFavourites() const noexcept { return mFavourites; }
  Vantor::GLX::Button& GetUpButton() noexcept { return mUp; }
  Vantor::GLX::Popup& GetPathPopup() noexcept { return mPathPopup; }
  Vantor::GLX::Button& GetFavouriteButton() noexcept { return mFavourite; }
  Vantor::GLX::Button& GetPrevButton() noexcept { return mPrev; }
  Vantor::GLX::Button& GetNextButton() noexcept { return mNext; }
  Vantor::GLX::Popup& GetOptionsPopup() noexcept { return mOptions; }
  std::uint64_t GetFolderChecksum() const noexcept { return mFolderChecksum; }
  Engine::Audition& GetAudition() const noexcept { return mAudition; }

  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  Engine::Audition& mAudition;
  Vantor::Reference<Vantor::File::PropertySet> mSettings;
  Vantor::SignalListener<unsigned int> mSettingsListener;
  Vantor::Reference<DragManager> mDrags;
  FileTypes mFileTypes;
  Vantor::Array<Vantor::WString> mFavourites;
  Vantor::Array<DirState> mLevels;
  unsigned int mLevel = 0;
  Vantor::Reference<Directory> mDirectory;
  Vantor::GLX::Object mHeader;
  Vantor::GLX::Button mUp;
  Vantor::GLX::Popup mPathPopup;
  Vantor::GLX::Button mFavourite;
  Detail::AniPane mPane;
  AuditionBar mAuditionBar;
  Vantor::GLX::Object mSpacer;
  Vantor::GLX::Button mPrev;
  Vantor::GLX::Button mNext;
  Vantor::GLX::Popup mOptions;
  Vantor::GLX::Object mFooter;
  /// The folder monitor's last checksum; 0 for none.
  std::uint64_t mFolderChecksum = 0;
};

/// The scrolling list of one folder level: a row per sub-folder, then per
/// file of a registered type, both in case-blind name order. It turns keys,
/// selections, activations, right-clicks and drags of its rows into the
/// browser's navigation, auditions and openings, the context menu and drags
/// of samples or paths, and carries the browser's file operations. Rows are
/// made only while they show. A folder on disk is read and sorted on a worker
/// of the shell's thread pool: the list stays empty until its rows land on
/// a later tick; a list that goes first drops its listing unseen.
class FileBrowser::Directory : public Vantor::GLX::ScrollerType<Vantor::GLX::Vector> {
  VANTOR_OBJECT_CLASS(Directory, Vantor::GLX::ViewPort, "Plexa::FileBrowser::Directory")
 public:
  /// The handlers of the list's messages, and its file operations.
  struct Keys;
  struct Operations;

  /// What a rename, a trash or a move reports when some item stayed.
  static constexpr Vantor::Key32 kNotificationKey{"FileBrowser"};

  /// The empty list shown before the browser is attached.
  explicit Directory(FileBrowser& browser);
  /// Lists the folder of level.
  Directory(FileBrowser& browser, unsigned int level);
  ~Directory() override;

  unsigned int GetLevel() const noexcept { return mLevel; }
  const Vantor::WString& GetPath() const noexcept { return mPath; }
  const Vantor::Array<FileBrowser::Item>& GetItems() const noexcept { return mItems; }
  Vantor::GLX::Vector& GetList() const noexcept { return GetScrolled(); }
  bool IsRenameInProgress() const noexcept { return mRenameInProgress; }
  /// Whether no listing is pending: the rows landed, or the listing was cancelled.
  bool IsListed() const noexcept { return !mListing.Get(); }
  /// The worker job reading the folder; null once listed.
  const ORV::ThreadPool::Job* GetListing() const noexcept { return mListing.Get(); }
  /// Stops reading the folder: the list stays as it is.
  void CancelListing();

  /// Selects and reveals index without auditioning or opening it.
  void SelectQuietly(unsigned int index);
  /// Selects the row named like fileName (ignoring case) without auditioning
  /// it, at once or when the rows land.
  void SelectNamed(Vantor::WStringView fileName);

  Vantor::GLX::Object& OnCreateItem(unsigned int index);
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// Moves the selected files (never folders) to the user's trash; a file
  /// another stream holds locked stays, and a notification names it.
  void DeleteSelection();
  /// Makes "New Folder", else "New Folder 1", "New Folder 2"... in the folder shown.
  void CreateFolder();
  /// Starts editing the first selected row's name in place.
  void Rename();
  /// Moves each path into the sub-folder folderName of the folder shown.
  void MoveFiles(Vantor::WStringView folderName, Vantor::ArrayViewOfType<const Vantor::WString> paths);

 private:
  /// The full path of row index: the browser's path and the row's name.
  Vantor::WString FullPath(unsigned int index) const;
  /// Fills the rows from a folder's sorted names.
  void Populate(const Vantor::File::Directory::Names& folders, Vantor::File::Directory::Names& files);

  FileBrowser& mBrowser;
  unsigned int mLevel = 0;
  Vantor::WString mPath;
  Vantor::Array<FileBrowser::Item> mItems;
  bool mRenameInProgress = false;
  Vantor::Reference<ORV::ThreadPool::Job> mListing;
  /// The name SelectNamed asked for before the rows landed.
  Vantor::WString mPendingSelection;
};

}  // namespace Plexa
