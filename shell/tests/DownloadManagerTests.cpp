/*
 * Runs the download manager against the fixture's server and checks transfer, resumption,
 * installation, cancelling and the watching of another process. A test starts downloads and pumps
 * ticks until the manager has gone, which it does by itself once no work keeps it. The outcome is
 * then read from what outlives the manager: the statuses a listener recorded, the digests the
 * installer computed, the requests the server noted and the files in the downloads folder. The
 * first number in a resource path is the size of its body in bytes.
 */
#include "shell/DownloadManager.h"

#include "framework/core/Digest.h"
#include "framework/core/Hex.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ORV {
namespace {

using namespace Vantor;
using Status = DownloadManager::Status;

/// The class the shell program downloads under too.
constexpr Key32 kClass{"Preset"};
constexpr unsigned int kMiB = 1048576;

/// What the installers saw, written on the install tasks.
struct Installs {
  // Guards digests; the two counters are atomic and need no lock.
  std::mutex lock;
  std::map<std::string, std::string> digests;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  std::vector<std::string> done;
};

class DownloadManagerTest : public Testing::ServerTest {
 protected:
  void TearDown() override {
    // Disconnected before the base fixture tears down, so that no late status signal runs the
    // callback that writes mStatus.
    mListener.reset();
    ServerTest::TearDown();
  }

  std::string Downloads() const { return ProductFolder() + "downloads/"; }
  /// The data file of a URL: its key's bytes in hex, lowest first.
  std::string DataFile(const std::string& url) const {
    const unsigned int key = Key32(CStringView(url.data(), static_cast<unsigned int>(url.size()))).GetValue();
    unsigned char bytes[4];
    // Copies the key as it lies in memory. On a little-endian machine the key 0x12345678 gives the
    // file name 78563412.
    std::memcpy(bytes, &key, 4);
    const CString hex = Data::BytesToHex({bytes, 4}, false);
    return Downloads() + std::string(hex.GetData(), hex.GetSize());
  }
  std::vector<std::string> FolderContent() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Downloads())) names.push_back(entry.path().filename());
    return names;
  }
  static std::uintmax_t SizeOf(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw, so a file that does not exist yet counts as
    // 0 bytes and callers can poll for its growth.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
  }

  /// The manager, with the tests' installer (and, unless slow is 0, a pause
  /// of that many milliseconds in it) and the status log connected.
  DownloadManager& Wake(unsigned int slow = 0) {
    // An installer has two callbacks: the first does the work and reports success by returning
    // true, the second notes the finished URL in mInstalls.done.
    DownloadManager& manager = DownloadManager::Wake();
    manager.RegisterInstaller(
        kClass,
        [this, slow](DownloadManager::Item& item, const WString& path, float& progress) {
          const int now = ++mInstalls.running;
          // Raises mostAtOnce to now unless it is that high already. A failed exchange reloads
          // most, and the condition is tested again, so a higher value from another task is not
          // overwritten. With now 2 and most 1, a successful exchange stores 2 and ends the loop.
          for (int most = mInstalls.mostAtOnce; now > most && !mInstalls.mostAtOnce.compare_exchange_weak(most, now);) {
          }
          // The pause lies between counting up and counting down, which widens the window in which
          // an overlapping install would be noticed.
          std::this_thread::sleep_for(std::chrono::milliseconds(slow));
          const Array<unsigned char> digest = Data::SHA256(File::Open(path));
          const CString hex = Data::BytesToHex(digest, false);
          {
            const std::lock_guard guard(mInstalls.lock);
            mInstalls.digests[std::string(item.url.GetData(), item.url.GetSize())] =
                std::string(hex.GetData(), hex.GetSize());
          }
          progress = 1;
          --mInstalls.running;
          return true;
        },
        [this](DownloadManager::Item& item) { mInstalls.done.emplace_back(item.url.GetData(), item.url.GetSize()); });
    // Looks through the active items and the history, so a download that has moved to the history
    // still reports its final status. The map belongs to the fixture and can be read after the
    // manager has gone. A later call replaces the listener of an earlier manager.
    mListener.emplace(manager, [this, &manager] {
      for (const DownloadManager::Items* list : {&manager.GetActive(), &manager.GetHistory()})
        for (const DownloadManager::Items::Item& item : *list) mStatus[item.key.GetValue()] = item.value.status;
    });
    return manager;
  }

  static Key32 KeyOf(const std::string& url) {
    return Key32(CStringView(url.data(), static_cast<unsigned int>(url.size())));
  }
  Key32 Start(DownloadManager& manager, const std::string& url) {
    return manager.Start(CStringView(url.data(), static_cast<unsigned int>(url.size())), kClass, {});
  }
  /// The last status the status signal showed for url.
  std::optional<Status> LastStatus(const std::string& url) const {
    const auto found = mStatus.find(KeyOf(url).GetValue());
    return found == mStatus.end() ? std::nullopt : std::optional<Status>(found->second);
  }
  /// The active item of url while the manager lives, else null.
  static const DownloadManager::Item* Active(const std::string& url) {
    // Asked first because Wake would create a manager if there were none, and mere polling must
    // not do that.
    if (!DownloadManager::IsAwake()) return nullptr;
    return DownloadManager::Wake().GetActive().SearchValue(KeyOf(url), nullptr);
  }
  static unsigned int Received(const std::string& url) {
    const DownloadManager::Item* item = Active(url);
    // The count can change while it is read, hence the atomic load. Relaxed order is enough, as
    // nothing else is read on the strength of the number.
    return item ? __atomic_load_n(&item->progress.Get<1>(), __ATOMIC_RELAXED) : 0;
  }
  bool TickUntilGone() {
    return TickUntil([] { return !DownloadManager::IsAwake(); });
  }

  /// SHA-256 of the server's resource of size bytes, as python computes it.
  static std::string SourceDigest(unsigned int size) {
    // Rebuilds the body by its formula, where byte i is (i * 7 + 3) % 256, thus 3, 10, 17 and so
    // on. The empty end keeps a newline out of the string that is compared.
    return Testing::RunPython(
        "import hashlib, sys\n"
        "n = int(sys.argv[1])\n"
        "print(hashlib.sha256(bytes((i * 7 + 3) % 256 for i in range(n))).hexdigest(), end='')\n",
        std::to_string(size));
  }
  std::string Installed(const std::string& url) {
    const std::lock_guard guard(mInstalls.lock);
    // A URL that was never installed yields an empty string, which matches no digest.
    return mInstalls.digests[url];
  }

  Installs mInstalls;
  std::map<unsigned int, Status> mStatus;
  std::optional<SignalListener<>> mListener;
};

TEST_F(DownloadManagerTest, AStoppedDownloadResumesInTheNextManagerWithARangedRequest) {
  const std::string path = "file/1048576/10/resume.bin";
  const std::string url = Url(path);
  Open();
  Start(Wake(), url);
  // Waits for part of the body, so that closing interrupts a running transfer rather than one that
  // has not begun.
  ASSERT_TRUE(TickUntil([&] { return Received(url) >= 300 * 1024; }));
  // The library's end takes the manager along, which stops the transfer and keeps its files.
  CloseAll();
  const std::uintmax_t kept = SizeOf(DataFile(url));
  EXPECT_GE(kept, 300u * 1024);
  // Proves that the stop came before the end; otherwise there would be nothing left to resume.
  EXPECT_LT(kept, kMiB);
  EXPECT_TRUE(std::filesystem::exists(DataFile(url) + ".inf"));

  Open();
  // No download is started here: the manager finds the record left in the folder and continues
  // from it.
  Wake();
  ASSERT_TRUE(TickUntilGone());
  // The first request has no range. The second starts at the size on disk and ends at the last
  // byte index, so 307200 kept bytes would give bytes=307200-1048575. The digest below shows that
  // both parts join without a gap or an overlap.
  EXPECT_EQ(Requests(path), (std::vector<std::string>{"-", "bytes=" + std::to_string(kept) + "-1048575"}));
  EXPECT_EQ(mInstalls.done, std::vector<std::string>{url});
  EXPECT_EQ(Installed(url), SourceDigest(kMiB));
  EXPECT_TRUE(FolderContent().empty()) << "neither record nor data file nor lock folder is left";
}

TEST_F(DownloadManagerTest, AProcessKilledMidBodyLeavesFilesTheNextOneResumes) {
  const std::string path = "file/1048576/10/killed.bin";
  const std::string url = Url(path);
  const pid_t other = StartProgram({"download", url});
  ASSERT_TRUE(Testing::WaitUntil([&] { return SizeOf(DataFile(url)) >= 200 * 1024; }));
  KillProgram(other);
  // Measured after the process is dead, so the size can no longer grow before the range is
  // compared with it.
  const std::uintmax_t kept = SizeOf(DataFile(url));
  EXPECT_TRUE(std::filesystem::exists(DataFile(url) + "~")) << "the dead process's lock folder stays behind";

  Open();
  Wake();
  ASSERT_TRUE(TickUntilGone());
  // An assertion rather than an expectation, because the next line reads the second element.
  ASSERT_EQ(Requests(path).size(), 2u);
  EXPECT_EQ(Requests(path)[1], "bytes=" + std::to_string(kept) + "-1048575");
  EXPECT_EQ(Installed(url), SourceDigest(kMiB));
  EXPECT_TRUE(FolderContent().empty());
}

TEST_F(DownloadManagerTest, AConnectionCutMidBodyFailsAtOnceAndDeletesBothFiles) {
  const std::string path = "cut/1048576/102400/cut.bin";
  const std::string url = Url(path);
  Open();
  Start(Wake(), url);
  ASSERT_TRUE(TickUntilGone());
  // A broken connection is a failure and deletes the partial data, unlike a stop by closing, which
  // keeps it for a later run.
  EXPECT_EQ(LastStatus(url), DownloadManager::kStatusFailed);
  EXPECT_EQ(Requests(path).size(), 1u) << "nothing is retried within a run";
  EXPECT_TRUE(FolderContent().empty());
  EXPECT_TRUE(mInstalls.done.empty());
}

TEST_F(DownloadManagerTest, SixDownloadsNeverTransferMoreThanFiveAtOnce) {
  Open();
  DownloadManager& manager = Wake();
  std::vector<std::string> urls;
  for (int i = 0; i < 6; ++i) urls.push_back(Url("file/262144/20/six-" + std::to_string(i)));
  for (const std::string& url : urls) Start(manager, url);
  ASSERT_TRUE(TickUntilGone());
  // The server does the counting, so the limit is checked on real transfers rather than on the
  // manager's own view. The six installs below show that the download beyond the limit waited and
  // was not dropped.
  EXPECT_LE(std::stoi(ReadServerFile("max-transfers")), 5);
  EXPECT_EQ(mInstalls.done.size(), 6u);
  for (const std::string& url : urls) EXPECT_EQ(Installed(url), SourceDigest(262144)) << url;
}

// The install slot used to be tested and then taken in two steps, so two
// installs that became due on the same tick could both run.
TEST_F(DownloadManagerTest, TwoInstallsNeverOverlap) {
  Open();
  // With 300 milliseconds per install and two small files, the second download can become ready
  // while the first is still being installed.
  DownloadManager& manager = Wake(300);
  const std::string first = Url("file/16384/0/first"), second = Url("file/16384/0/second");
  Start(manager, first);
  Start(manager, second);
  ASSERT_TRUE(TickUntilGone());
  EXPECT_EQ(mInstalls.mostAtOnce, 1);
  EXPECT_EQ(mInstalls.done.size(), 2u);
}

// A data file complete already at a restart used to get a range that ends
// before it starts; the answer failed it and both files were deleted.
TEST_F(DownloadManagerTest, ACompleteDataFileNeedsOnlyAHeadRequest) {
  const std::string path = "file/65536/0/complete.bin";
  const std::string url = Url(path);
  Open();
  // Calls the manager's own Wake, not the fixture's, so that no installer is registered in this
  // first run.
  DownloadManager::Wake();
  Start(DownloadManager::Wake(), url);
  // No installer: the complete download waits for one until the manager goes.
  ASSERT_TRUE(TickUntil([&] {
    const DownloadManager::Item* item = Active(url);
    // The status alone is not enough: the item's task must also be back to the null object, which
    // shows that no task is attached to it any more.
    return item && item->status == DownloadManager::kStatusPendingInstall &&
           item->task == Vantor::Detail::NullOf<System::Task>();
  }));
  CloseAll();
  EXPECT_EQ(SizeOf(DataFile(url)), 65536u);

  Open();
  Wake();
  ASSERT_TRUE(TickUntilGone());
  // The 65536 bytes are already there, and a range for the rest would run from 65536 to 65535.
  EXPECT_EQ(Requests(path), std::vector<std::string>{"-"}) << "the second run asked for no body";
  EXPECT_EQ(Installed(url), SourceDigest(65536));
  EXPECT_TRUE(FolderContent().empty());
}

// The watcher used to wait for the lock folder to go, which a crashed
// process leaves behind for ever.
TEST_F(DownloadManagerTest, ADownloadOfAnotherProcessIsWatchedUntilThatProcessEnds) {
  const std::string url = Url("file/1048576/50/watched.bin");
  const pid_t other = StartProgram({"download", url});
  // The other process must have data on disk, and so own the download, before this one starts the
  // same URL.
  ASSERT_TRUE(Testing::WaitUntil([&] { return SizeOf(DataFile(url)) >= 50 * 1024; }));
  Open();
  DownloadManager& manager = Wake();
  Start(manager, url);
  ASSERT_TRUE(TickUntil([&] { return LastStatus(url) == DownloadManager::kStatusWatching; }));
  // While it watches, this manager holds the null lock, since the real one belongs to the other
  // process.
  EXPECT_EQ(Active(url)->lock.Get(), Vantor::Detail::NullOf<File::Detail::Lock>());
  KillProgram(other);
  // The end of the other process ends the watching item, and with it the manager. Nothing is taken
  // over: the partial file and its record stay, and no install runs.
  ASSERT_TRUE(TickUntilGone());
  EXPECT_TRUE(std::filesystem::exists(DataFile(url))) << "the files belong to the other process's download";
  EXPECT_TRUE(std::filesystem::exists(DataFile(url) + ".inf"));
  EXPECT_TRUE(mInstalls.done.empty());
}

// Downloads are installed, so they come only from a server whose
// certificate verifies; they used to go over plain HTTP.
TEST_F(DownloadManagerTest, AServerWithoutATrustedCertificateIsUnavailable) {
  // Without this variable the server's certificate does not verify. The download ends as
  // unavailable, and the server notes no request for the path.
  unsetenv("KERF_SERVICE_CERTIFICATES");
  const std::string path = "file/16384/0/untrusted.bin";
  const std::string url = Url(path);
  Open();
  Start(Wake(), url);
  ASSERT_TRUE(TickUntilGone());
  EXPECT_EQ(LastStatus(url), DownloadManager::kStatusUnavailable);
  EXPECT_TRUE(Requests(path).empty());
  EXPECT_TRUE(FolderContent().empty());
}

TEST_F(DownloadManagerTest, StartingAnActiveDownloadAgainChangesNothingAndCancelDeletesIt) {
  const std::string path = "file/1048576/20/cancelled.bin";
  const std::string url = Url(path);
  Open();
  DownloadManager& manager = Wake();
  const Key32 key = Start(manager, url);
  EXPECT_EQ(key, KeyOf(url));
  // The key is derived from the URL, so a second start meets the active item and returns the same
  // key without adding another.
  EXPECT_EQ(Start(manager, url), key);
  EXPECT_EQ(manager.GetActive().GetSize(), 1u);
  // Lets the transfer get going, so that the cancel hits a running download with files on disk.
  ASSERT_TRUE(TickUntil([&] { return Received(url) >= 64 * 1024; }));
  manager.Cancel(key);
  ASSERT_TRUE(TickUntilGone());
  EXPECT_EQ(LastStatus(url), DownloadManager::kStatusCancelled);
  EXPECT_TRUE(FolderContent().empty());
}

TEST_F(DownloadManagerTest, APausedRecordRestoresPausedAndKeepsTheManager) {
  const std::string url = Url("file/16384/0/paused.bin");
  Data::Dynamic record;
  // Builds a record by hand, with the URL's bytes in one entry and a single byte 1 in the other.
  // The manager restores it as a paused item under the URL's key.
  BytesSetter::Set(record, Key32(0x0B882758u), Array<unsigned char>(Testing::View(url)));
  BytesSetter::Set(record, Key32(0xC9991EE7u), Array<unsigned char>{1});
  Array<unsigned char> packed;
  ASSERT_TRUE(File::ibinary.OnPack(record, packed));
  std::filesystem::create_directories(Downloads());
  ASSERT_TRUE(File::Save(Wide(DataFile(url) + ".inf"), packed));
  // The temporary stream closes at the end of the statement, so the four bytes are on disk before
  // the manager looks at the folder.
  std::ofstream(DataFile(url)) << "part";

  Open();
  DownloadManager& manager = Wake();
  // Gives the manager ten ticks in which it could leave or resume. A paused item must prevent the
  // first and not cause the second.
  Tick(10);
  ASSERT_TRUE(DownloadManager::IsAwake());
  const DownloadManager::Item* item = Active(url);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->status, DownloadManager::kStatusPaused);
  // Cancelling does not affect a paused item: after ten more ticks it is still active and paused,
  // and the server has seen no request for it.
  manager.Cancel(KeyOf(url));
  Tick(10);
  EXPECT_EQ(Active(url)->status, DownloadManager::kStatusPaused);
  EXPECT_TRUE(Requests("file/16384/0/paused.bin").empty());
}

}  // namespace
}  // namespace ORV
