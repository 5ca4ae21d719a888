#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/Singleton.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/Lock.h"
#include "framework/core/file/OutStream.h"
#include "framework/system/Task.h"
#include "shell/Clock.h"
#include "shell/tether/Http.h"

#include <atomic>

// Downloads live in the folder "downloads" of the product's folder under the
// user's data folder, shared by the three deliverables. For a download of
// key K (the key of its URL's bytes):
//
//   file         name                              content
//   -----------  --------------------------------  -------------------------------
//   data file    K's four bytes as eight lower-case  the bytes received so far
//                hex digits, lowest byte first
//   record file  the data file's name and ".inf"   the record below
//   lock folder  the data file's name and "~"       while a process holds the data
//                                                  file's lock (File::Detail::Lock)
//
// Record file: a Data::Dynamic packed with File::ibinary, of byte arrays:
//
//   key         content
//   ----------  ----------------------------------------------------------------
//   0x0B882758  the URL's bytes, no terminator
//   0xA6BF38E3  the class key, 4 bytes, little-endian
//   0xB79D551E  the client data's bytes
//   0xC9991EE7  the paused flag, one byte 1; only in the record of a paused download
//
// A process that takes the data file's lock transfers the download; another
// one only watches it until that lock comes free. A download stopped by the
// end of its manager keeps both files and resumes, with a ranged request, in
// the next manager of any deliverable that finds them.

namespace ORV {

/// The process's queue of content downloads. A caller hands it a URL (host
/// and path, no scheme; fetched over HTTPS with verified certificates), a
/// class and opaque client data; the manager fetches the URL into a data
/// file, hands the complete file to the installer registered for the class
/// and keeps the user interface informed through its status signal (the
/// Signal<> base: every start, and the end of every tick) and its lists.
///
///   DownloadManager& downloads = DownloadManager::Wake();
///   downloads.RegisterInstaller(kPreset, install, done);
///   downloads.Start(url, kPreset, clientData);
///
/// It exists only while it has something to do: Wake builds it (needs the
/// shell library, which holds it), and the first tick that finds nothing
/// active releases it; callers register their installers and connect their
/// listeners again after each Wake. Transfers, watches and installs run as
/// worker tasks; at most kMaxTransfers transfers run at once in a process,
/// and one install. Public operations and the lists: main thread only.
class DownloadManager : public Vantor::Singleton<DownloadManager>, public Vantor::Signal<> {
  VANTOR_OBJECT_CLASS(DownloadManager, Vantor::Object, "ORV::DownloadManager")

  using Object::operator new;
  using Object::operator delete;

  enum Status : unsigned int {
    kStatusNone = 0,            ///< nothing started
    kStatusWatching = 1,        ///< another process transfers it
    kStatusDownloading = 2,     ///< this process transfers it, or waits to
    kStatusPaused = 3,          ///< its record says paused; nothing runs
    kStatusPendingInstall = 4,  ///< complete, waiting for its installer
    kStatusInstalling = 5,
    kStatusCompleted = 6,    ///< the installer succeeded
    kStatusCancelled = 7,    ///< Cancel
    kStatusUnavailable = 8,  ///< the server gave no response headers
    kStatusFailed = 9,       ///< refused, incomplete or not installed
  };

  /// Abort modes.
  static constexpr unsigned char kAbortNone = 0;
  /// Stop and keep the files for a later run.
  static constexpr unsigned char kAbortStop = 1;
  static constexpr unsigned char kAbortCancel = 2;

  static constexpr unsigned int kMaxTransfers = 5;
  /// How long a task waits between looks at a busy slot or a watched lock.
  static constexpr unsigned int kPollMilliseconds = 500;

  struct Private;

  /// One download. Its task writes the status, the progress pair, the
  /// install progress and the stream; the main thread reads them at any time
  /// for display and acts on the item only once the task has ended. The abort
  /// mode goes the other way.
  class Item {
   public:
    Item() = default;
    /// Waits for the task first, then closes the data file and lets go of the lock.
    ~Item() = default;

    /// Takes everything over, leaving source with the null lock, file and task.
    Item(Item&& source) noexcept;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    /// Sets the abort mode and stops the transfer and the task soon.
    void Abort(unsigned char mode) noexcept;

    Vantor::CString url;
    /// Selects the installer; the empty key in a new item.
    Vantor::Key32 classKey;
    Vantor::Array<unsigned char> clientData;
    std::atomic<Status> status{kStatusNone};
    /// The data file's lock while this process holds it, the null lock otherwise.
    Vantor::Reference<Vantor::File::Detail::Lock> lock;
    /// The open data file while a transfer runs.
    Vantor::File::OutStream stream;
    /// Total (0xFFFFFFFF until the server gave it) and received bytes.
    tether::Detail::Progress progress{0x7FFFFFFFu, 0u};
    /// 0 to 1; 1 in every history item.
    float installProgress = 0;
    std::atomic<unsigned char> abortMode{kAbortNone};
    /// Set while the transfer may go on.
    Vantor::System::Task::RunFlagStruct running;
    /// The running transfer, watch or install; the null task otherwise.
    Vantor::Reference<Vantor::System::Task> task;
  };

  /// Runs on the install task: installs the data file for item, keeping
  /// progress (0 to 1) current; true on success.
  using InstallFunction = Vantor::FnOfType<bool(Item& item, const Vantor::WString& dataPath, float& progress)>;
  /// Runs on the main thread with the history item of a completed download.
  using DoneFunction = Vantor::FnOfType<void(Item& item)>;
  using Installer = Vantor::Tuple<InstallFunction, DoneFunction>;
  /// Each item in a node of its own: it keeps its address while in its list.
  using Items = Vantor::Sequence<Vantor::Key32, Item>;

  /// The manager, built when there is none: its construction restarts the
  /// downloads recorded in the folder.
  static DownloadManager& Wake();

  /// The key of a download: of the URL's bytes.
  static Vantor::Key32 GetKey(Vantor::CStringView url) noexcept { return Vantor::Key32(url); }

  /// Queues a download and returns its key. One that is active already
  /// changes nothing; one that another process holds is not queued here.
  Vantor::Key32 Start(Vantor::CStringView url, Vantor::Key32 classKey,
                      Vantor::ArrayViewOfType<const unsigned char> clientData);
  /// Cancels a download this process transfers; nothing for another one.
  void Cancel(Vantor::Key32 key);
  /// Destroys every finished item.
  void ClearHistory();
  /// Sets or replaces the installer of a class; both functions are required.
  void RegisterInstaller(Vantor::Key32 classKey, InstallFunction install, DoneFunction done);

  /// Queued, transferring, watched, paused, pending or installing, by key.
  const Items& GetActive() const noexcept { return mActive; }
  /// Finished downloads, until ClearHistory or the manager's end.
  const Items& GetHistory() const noexcept { return mHistory; }
  const Vantor::WString& GetFolder() const noexcept { return mFolder; }

  /// Stops every download, keeping its files, and waits for the tasks.
  ~DownloadManager() override;

 private:
  friend class Vantor::Singleton<DownloadManager>;
  friend struct Private;

  DownloadManager();

  Vantor::WString mFolder;
  Vantor::Sequence<Vantor::Key32, Installer> mInstallers;
  Items mActive;
  Items mHistory;
  Clock mClock;
  std::atomic<unsigned int> mTransfers{0};
  std::atomic<unsigned int> mInstalls{0};
};

}  // namespace ORV
