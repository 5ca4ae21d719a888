/*
 * Follows a download from its queued offer to its end, as the view manager's bars show it. The
 * fixture serves a patterned file and registers a download class whose operations record their
 * calls in Seen. A test queues an offer, turns the manager's clock to bring its bars up to date,
 * clicks a bar's button, then ticks until the download manager has finished. Bars change on a
 * clock turn, so each look at them comes after one.
 */
#include "instrument/ui/ViewManager.h"

#include "framework/gui/library/Msg.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/ViewManagerFixture.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/quarry/tests/DatabaseViewTesting.h"
#include "shell/DownloadManager.h"
#include "shell/tests/LocalServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

// The view manager's start and download bars against a local TLS server
// (tests/data/nimbus_server.py, which serves any path by its last segment):
// an Ok click hands the offer to the download manager, which fetches and
// installs it; a Cancel click stops a running transfer.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Testing::ChildrenOf;
using Testing::TextOf;
using Item = ORV::DownloadManager::Item;

constexpr Vantor::Key32 kPack{"Pack"};

inline constexpr char kDownloadServer[] = PLEXA_NIMBUS_SERVER;

/// What the class's operations saw: the start on the main thread, the
/// install on the download manager's install task, the done step again on
/// the main thread.
struct Seen {
  // The install operation writes the installed data and the count under this lock; started and
  // done are left out, as they are touched on the main thread alone.
  std::mutex lock;
  std::vector<std::string> started;
  std::string installedBytes;
  std::string installedData;
  int installs = 0;
  std::vector<std::string> done;
};

// Cuts each wide character down to one char, which suits plain ASCII paths and would garble
// others.
std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }
std::string Text(Vantor::ArrayViewOfType<const unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

class ViewManagerDownloadTest
    : public Testing::ViewManagerFixture<
          ViewManager, Plexa::Testing::AuditionViewTest<ORV::Testing::LocalServerTest<kDownloadServer>>> {
 protected:
  // The server is checked first, and a failure there ends the set-up before the test body can run.
  // The manager must exist before the download class can be registered with it.
  void SetUp() override {
    AuditionViewTest::SetUp();
    ASSERT_FALSE(sHost.empty()) << "python3 and openssl run the tests' server";
    MakeManagedView({{1, "one", u"one", {}}});
    // Start appends one character to the client data, so that a test can tell the changed data
    // from the queued data when it arrives at the install: "data" becomes "data!".
    manager->RegisterDownloadClass(
        kPack,
        [this](Vantor::Key32 classKey, Vantor::CStringView url, Vantor::Array<unsigned char>& data) {
          EXPECT_EQ(classKey, kPack);
          seen.started.emplace_back(url.begin(), url.end());
          data.Append('!');
          return true;
        },
        [this](Item& item, const Vantor::WString& path, float& progress) {
          // Reads the downloaded file while the install is running, since this is where its path
          // is handed over. The test compares the bytes later.
          std::ifstream in(Narrow(path), std::ios::binary);
          const std::lock_guard guard(seen.lock);
          seen.installedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          seen.installedData = Text(item.clientData.GetView());
          ++seen.installs;
          progress = 1;
          return true;
        },
        [this](Item& item) { seen.done.emplace_back(item.url.GetData(), item.url.GetSize()); });
  }
  /// The server's file name of size pattern bytes, sent as mode says; its URL.
  static std::string Serve(const std::string& name, unsigned int size, const std::string& mode, std::string& bytes) {
    // The pattern runs 3, 10, 17 and so on, and takes all 256 byte values before it repeats. Lost
    // blocks show in the length, and zero bytes or line ends altered on the way show in the
    // content.
    bytes.clear();
    for (unsigned int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) % 256));
    std::ofstream(sServer->GetFolder() + "/" + name, std::ios::binary) << bytes;
    std::ofstream(sServer->GetFolder() + "/" + name + ".mode") << mode;
    return sHost + "/nimbus/11223344/07000000/" + name;
  }
  // The download manager files its items by a key made from the URL, and bars carry the same key,
  // so this links a served file to its item and its bar.
  static Vantor::Key32 KeyOf(const std::string& url) { return ORV::DownloadManager::GetKey(View(url)); }
  // Null means either that the manager is not awake or that the item is no longer active. IsAwake
  // is asked first, so that polling does not itself call Wake.
  static const Item* Active(const std::string& url) {
    if (!ORV::DownloadManager::IsAwake()) return nullptr;
    return ORV::DownloadManager::Wake().GetActive().SearchValue(KeyOf(url), nullptr);
  }
  /// A click as a button hears it: the mouse-down from the button itself.
  static void Click(GLX::Object& button) {
    GLX::Event down(GLX::MsgID::kMouseDown);
    button.Emit(down);
  }

  Seen seen;
};

// The click takes effect at once: the start operation has run, the queue is empty and the item is
// active before any further clock turn. The exchange of the start bar for a download bar waits for
// the next OnClock.
TEST_F(ViewManagerDownloadTest, TheOkOfAStartBarDownloadsTheOfferWithTheClientDataItsStartChangedAndInstallsIt) {
  std::string bytes;
  const std::string url = Serve("pack.sndpak", 200000, "normal", bytes);
  manager->QueueDownload(View(url), kPack, {reinterpret_cast<const unsigned char*>("data"), 4});
  // The offer's bar appears on a clock turn, not in QueueDownload.
  manager->OnClock(0.025f);
  const std::vector<GLX::Object*> bars = LiveBars(manager->GetStartBars());
  ASSERT_EQ(bars.size(), 1u);
  const std::vector<GLX::Object*> parts = ChildrenOf(*bars[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(TextOf(*parts[0]), "Install ?") << "the base's description is empty";

  Click(*parts[1]);
  EXPECT_EQ(seen.started, std::vector<std::string>{url});
  EXPECT_TRUE(manager->GetQueue().Empty()) << "the offer is taken";
  const Item* item = Active(url);
  ASSERT_NE(item, nullptr) << "the download manager has it";
  EXPECT_EQ(item->classKey, kPack);
  EXPECT_EQ(Text(item->clientData.GetView()), "data!");
  EXPECT_NE(manager->GetEnableBits() & GLX::Core::Object::kEnableClock, 0u);
  manager->OnClock(0.025f);
  EXPECT_TRUE(LiveBars(manager->GetStartBars()).empty());
  const std::vector<GLX::Object*> downloads = LiveBars(manager->GetDownloadBars());
  ASSERT_EQ(downloads.size(), 1u) << "the running download shows its bar instead";
  EXPECT_EQ(ViewManager::GetBarKey(*downloads[0]), KeyOf(url));

  ASSERT_TRUE(TickUntil([&] { return !seen.done.empty(); }));
  EXPECT_EQ(seen.done, std::vector<std::string>{url});
  // The install ran on another thread, so its results are read under the same lock it wrote them
  // with.
  const std::lock_guard guard(seen.lock);
  EXPECT_EQ(seen.installs, 1);
  EXPECT_EQ(seen.installedData, "data!");
  EXPECT_EQ(seen.installedBytes.size(), bytes.size());
  // Compared as a bool, so that a mismatch does not print 200000 bytes of binary; the size check
  // before it gives the readable hint.
  EXPECT_TRUE(seen.installedBytes == bytes) << "the installer got the served file";
}

// The file has 128 blocks of 8 KiB, about 6.4 seconds at the slow pace, which leaves time to
// cancel in mid transfer.
TEST_F(ViewManagerDownloadTest, TheCancelOfADownloadBarStopsTheTransferAndTheBarLeaves) {
  std::string bytes;
  // 50 ms a block of 8 KiB: about six seconds for the whole file.
  const std::string url = Serve("slow.sndpak", 1 << 20, "slow", bytes);
  manager->QueueDownload(View(url), kPack, {});
  manager->StartDownload(KeyOf(url));
  // Waits until some progress is reported, so the cancel meets a transfer that is under way. The
  // counter is written by another thread; a relaxed load is enough, as nothing else is read on the
  // strength of it.
  ASSERT_TRUE(TickUntil([&] {
    const Item* item = Active(url);
    return item && __atomic_load_n(&item->progress.Get<1>(), __ATOMIC_RELAXED) > 0;
  }));
  manager->OnClock(0.025f);
  const std::vector<GLX::Object*> bars = LiveBars(manager->GetDownloadBars());
  ASSERT_EQ(bars.size(), 1u);
  // Searching backwards from position 0 can match at the very start only, so this tests the prefix
  // and leaves the changing figures out.
  EXPECT_EQ(TextOf(*bars[0]).rfind("Downloading (", 0), 0u) << TextOf(*bars[0]);
  const std::vector<GLX::Object*> cancel = ChildrenOf(*bars[0]);
  ASSERT_EQ(cancel.size(), 1u);

  Click(*cancel[0]);
  ASSERT_TRUE(TickUntil([&] { return Active(url) == nullptr; }));
  // The download manager may no longer be awake once its last item is gone; its history is looked
  // at only while it is.
  if (ORV::DownloadManager::IsAwake()) {
    const Item* finished = ORV::DownloadManager::Wake().GetHistory().SearchValue(KeyOf(url), nullptr);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->status.load(), ORV::DownloadManager::kStatusCancelled);
  }
  EXPECT_EQ(seen.installs, 0);
  EXPECT_TRUE(seen.done.empty());
  manager->OnClock(0.025f);
  EXPECT_TRUE(LiveBars(manager->GetDownloadBars()).empty()) << "a cancelled download has no bar";
  const std::string folder = ProductFolder() + "downloads/";
  // A missing folder passes as well as an empty one: what counts is that no partial file is left.
  if (std::filesystem::exists(folder)) {
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "its files are deleted";
  }
}

}  // namespace
}  // namespace Plexa::Nimbus
