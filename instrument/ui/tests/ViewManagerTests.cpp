/*
 * Exercises a view manager through gtest cases that feed it offers, download records and item
 * events and then look at the objects it builds. An offer enters through QueueDownload, which
 * turns the manager's clock bit on; the next OnClock turns the queue and the download manager's
 * items into bars and turns the bit off again. The tests call OnClock by hand, so bars are looked
 * at after that call and not right after queueing. Item events are emitted on the view instead,
 * and the selection update they cause arrives with the next pass over the tree.
 */
#include "instrument/ui/ViewManager.h"

#include "audio/dsp/SampleRef.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/ViewManagerFixture.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/quarry/tests/DatabaseViewTesting.h"
#include "shell/DownloadManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The view manager on a database view of a test database: its download
// queue and bars, its item events and drags. The download manager runs in
// the shell tests' temporary home; the downloads it lists are paused ones
// restored from their records, which never transfer.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Testing::ChildrenOf;
using Testing::TextOf;
using Item = ORV::DownloadManager::Item;

// SetUp registers kPack and leaves kOther unregistered, so a test uses kOther for a class the
// manager does not know or registers it itself.
constexpr Vantor::Key32 kPack{"Pack"};
constexpr Vantor::Key32 kOther{"Other"};

/// A manager whose start bars name the client data, whose items are the
/// files the test names, and which counts its selection updates.
class TestManager final : public ViewManager {
 public:
  using ViewManager::ViewManager;

  // Widens each byte to one character, so offer data can be read back from the bar: the bytes of
  // "second" end up in "Install second?".
  Vantor::WString GetDownloadDescription(Vantor::Key32,
                                         Vantor::ArrayViewOfType<const unsigned char> data) const override {
    Vantor::WString text;
    for (const unsigned char byte : data) text.Append(static_cast<wchar_t>(byte));
    return text;
  }
  // Ignores the record, so the path depends on the preview flag alone; both paths are empty until
  // a test sets them.
  Vantor::WString GetItemPath(const ORV::Database::Table::RecordType&, bool preview) const override {
    return preview ? previewPath : contentPath;
  }
  // Counts calls, which lets a test tell one update for several events from one update per event.
  void OnUpdateSelection(const Quarry::DatabaseView::Selection& selection) override {
    ++updates;
    lastSelectionSize = selection.GetSize();
  }

  Vantor::WString previewPath;
  Vantor::WString contentPath;
  int updates = 0;
  unsigned int lastSelectionSize = 0;
};

// Used as Bytes("x").GetView(), the array is a temporary that lives until the end of the full
// expression, so the view stays valid for the whole QueueDownload call but must not be stored by a
// test.
Vantor::Array<unsigned char> Bytes(const std::string& text) {
  return Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
      reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())));
}
class ViewManagerTest : public Testing::ViewManagerFixture<TestManager, Plexa::Testing::AuditionViewTest<>> {
 protected:
  // The order matters: the view and manager are made on top of the base's set-up, and manager is
  // null until MakeManagedView has run, so the registration comes last.
  void SetUp() override {
    AuditionViewTest::SetUp();
    MakeManagedView({{1, "one", u"one", {}}, {2, "two", u"two", {}}});
    manager->RegisterDownloadClass(
        kPack, [](Vantor::Key32, Vantor::CStringView, Vantor::Array<unsigned char>&) { return true; },
        [](Item&, const Vantor::WString&, float&) { return true; }, [](Item&) {});
  }
  // The clock bit is how the manager asks for a tick, so it tells whether a rebuild of the bars is
  // pending.
  bool ClockOn() const { return (manager->GetEnableBits() & GLX::Core::Object::kEnableClock) != 0; }
  /// The update and refresh passes over the tree, as a frame runs them.
  void Frame() {
    // The context stays in scope for the whole visit. Starting at root reaches both the view and
    // the manager, since MakeManagedView puts them under it.
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Visit(*root);
  }
};

// Both offers have the same address and so the same key; the second must replace the class and the
// data of the first instead of adding an entry.
TEST_F(ViewManagerTest, AnAddressQueuedTwiceGivesOneStartBarWithTheLaterData) {
  EXPECT_FALSE(ClockOn()) << "a new manager leaves the clock off";
  manager->QueueDownload("example.org/pack.sndpak", kOther, Bytes("first").GetView());
  manager->QueueDownload("example.org/pack.sndpak", kPack, Bytes("second").GetView());
  ASSERT_EQ(manager->GetQueue().GetSize(), 1u);
  EXPECT_EQ(manager->GetQueue()[0].value.classKey, kPack);
  EXPECT_TRUE(ClockOn());
  // Bars are built in this tick. However many offers came before it, the bit is cleared once and
  // stays off until something changes.
  manager->OnClock(0.025f);
  EXPECT_FALSE(ClockOn()) << "one rebuild per burst";
  // LiveBars skips bars whose key is already zero because they are on their way out, so the count
  // covers current offers.
  const std::vector<GLX::Object*> bars = LiveBars(manager->GetStartBars());
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(ViewManager::GetBarKey(*bars[0]), ORV::DownloadManager::GetKey("example.org/pack.sndpak"));
  const std::vector<GLX::Object*> parts = ChildrenOf(*bars[0]);
  ASSERT_EQ(parts.size(), 2u) << "the text and the Ok button";
  EXPECT_EQ(TextOf(*parts[0]), "Install second?");
  EXPECT_EQ(&manager->GetStartBars().GetParent(), &view->GetClientArea(Quarry::DatabaseView::kInfoBar));

  // Another burst reuses the bar of the same key.
  manager->QueueDownload("example.org/pack.sndpak", kPack, Bytes("third").GetView());
  manager->OnClock(0.025f);
  const std::vector<GLX::Object*> again = LiveBars(manager->GetStartBars());
  ASSERT_EQ(again.size(), 1u);
  // Compares addresses: the bar object itself must survive the rebuild, with its text rewritten
  // from "second" to "third".
  EXPECT_EQ(again[0], bars[0]);
  EXPECT_EQ(TextOf(*ChildrenOf(*again[0])[0]), "Install third?");
}

// The record has to be on disk before the first QueueDownload, because the download manager
// restores paused items when it wakes. Its class must also be a registered one, or the item would
// get no bar.
TEST_F(ViewManagerTest, AnAddressTheDownloadManagerHoldsGetsNoStartBarButADownloadBar) {
  const std::string url = "127.0.0.1:9/held.sndpak";
  Testing::WritePausedDownload(ProductFolder() + "downloads/", url, kPack.GetValue());
  manager->QueueDownload(View(url), kPack, Bytes("held").GetView());
  // The address is already held as a paused download, so the offer is not queued; it shows up
  // among the download bars instead.
  EXPECT_TRUE(manager->GetQueue().Empty());
  ASSERT_TRUE(ORV::DownloadManager::IsAwake());
  manager->OnClock(0.025f);
  EXPECT_TRUE(LiveBars(manager->GetStartBars()).empty());
  const std::vector<GLX::Object*> bars = LiveBars(manager->GetDownloadBars());
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(TextOf(*bars[0]), "Contacting Server...") << "a paused download of unknown size";
  EXPECT_EQ(ChildrenOf(*bars[0]).size(), 1u) << "its Cancel button";
}

// The start bar for the kPack offer proves that the rebuild did run, so the missing download bar
// is due to the class and not to a tick that did nothing.
TEST_F(ViewManagerTest, ADownloadOfAClassNotRegisteredShowsNoBar) {
  Testing::WritePausedDownload(ProductFolder() + "downloads/", "127.0.0.1:9/other.bin", kOther.GetValue());
  manager->QueueDownload("127.0.0.1:9/mine.sndpak", kPack, {});
  manager->OnClock(0.025f);
  EXPECT_TRUE(LiveBars(manager->GetDownloadBars()).empty());
  EXPECT_EQ(LiveBars(manager->GetStartBars()).size(), 1u);
}

TEST_F(ViewManagerTest, ClearingAnEmptyQueueLeavesTheClockOff) {
  manager->ClearDownloadQueue();
  EXPECT_FALSE(ClockOn());
  manager->QueueDownload("example.org/a", kPack, {});
  // The tick clears the clock bit but leaves the entry in the queue, so the second
  // ClearDownloadQueue has something to remove and must ask for a rebuild.
  manager->OnClock(0.025f);
  ASSERT_FALSE(ClockOn());
  manager->ClearDownloadQueue();
  EXPECT_TRUE(ClockOn()) << "a queue that held an entry rebuilds its bars";
  EXPECT_TRUE(manager->GetQueue().Empty());
}

// The tick first brings the clock bit back to off; after that, the notification is the one thing
// that can turn it on.
TEST_F(ViewManagerTest, EveryStatusNotificationOfTheDownloadManagerRebuildsTheBars) {
  manager->QueueDownload("example.org/a", kPack, {});
  manager->OnClock(0.025f);
  ASSERT_FALSE(ClockOn());
  ORV::DownloadManager::Wake().Notify();
  EXPECT_TRUE(ClockOn());
}

// Whether the start callback returns false or the class has no callbacks at all, the offer leaves
// the queue and no active download appears.
TEST_F(ViewManagerTest, AStartThatDeclinesDropsTheOfferAndStartsNothing) {
  int starts = 0;
  // The comma expression counts the call and then yields false, which declines the start.
  manager->RegisterDownloadClass(
      kOther, [&starts](Vantor::Key32, Vantor::CStringView, Vantor::Array<unsigned char>&) { return ++starts, false; },
      [](Item&, const Vantor::WString&, float&) { return true; }, [](Item&) {});
  manager->QueueDownload("127.0.0.1:9/declined", kOther, {});
  manager->StartDownload(ORV::DownloadManager::GetKey("127.0.0.1:9/declined"));
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(manager->GetQueue().Empty());
  EXPECT_TRUE(ORV::DownloadManager::Wake().GetActive().Empty());
  // An offer of a class nobody registered is dropped too.
  manager->QueueDownload("127.0.0.1:9/unknown", Vantor::Key32("Unknown"), {});
  manager->StartDownload(ORV::DownloadManager::GetKey("127.0.0.1:9/unknown"));
  EXPECT_TRUE(manager->GetQueue().Empty());
  EXPECT_TRUE(ORV::DownloadManager::Wake().GetActive().Empty());
}

// The size in the text is what is left, total minus done: 3 MiB with 1 MiB done gives "2mb", and
// 5000000 bytes are 4.77 MiB, cut to "4mb". A total of 0xFFFFFFFF means the size is unknown.
// Install progress is rounded instead, so 0.426 shows as 43%.
TEST_F(ViewManagerTest, TheBarShowsEachStatusAsItsTextAndValue) {
  constexpr std::uint32_t kMiB = 1048576;
  // One status with its input and the three things ShowStatus may touch: the bar's text, its value
  // and its Cancel child.
  struct Case {
    ORV::DownloadManager::Status status;
    std::uint32_t total;
    std::uint32_t done;
    float install;
    const char* text;  ///< "" keeps the text before
    bool valueKept;    ///< no value made
    bool cancelKept;
  };
  const Case cases[] = {
      {ORV::DownloadManager::kStatusDownloading, 0xFFFFFFFFu, 0, 0, "Contacting Server...", true, true},
      {ORV::DownloadManager::kStatusDownloading, 3 * kMiB, kMiB, 0, "Downloading (2mb)", false, true},
      {ORV::DownloadManager::kStatusPaused, 5000000, 0, 0, "Downloading (4mb)", false, true},
      {ORV::DownloadManager::kStatusPendingInstall, 0x40000000u, 0, 0, "Downloading (1024mb)", false, true},
      {ORV::DownloadManager::kStatusDownloading, 0x60000000u, 0, 0, "Downloading (1.50gb)", false, true},
      {ORV::DownloadManager::kStatusDownloading, 0x40000001u, 1, 0, "Downloading (1024mb)", false, true},
      {ORV::DownloadManager::kStatusWatching, 100, 50, 0, "Downloading", true, true},
      {ORV::DownloadManager::kStatusInstalling, 100, 100, 0.426f, "Installing (43%)", false, false},
      {ORV::DownloadManager::kStatusCompleted, 100, 100, 1, "", true, true},
      {ORV::DownloadManager::kStatusNone, 100, 100, 0, "", true, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh bar, so a value or text made for an earlier status cannot hide a
    // missing one.
    const Vantor::Reference<GLX::Object> held(new (Vantor::Heap{}) GLX::Object());
    GLX::Object& bar = *held;
    GLX::Object& cancel = *new (Vantor::Heap{}) GLX::Object();
    cancel.SetParent(bar);
    // The marker text shows whether a status leaves the text alone, as completed and none do.
    GLX::SetText(bar, Vantor::WString(L"before"), Vantor::Key32());
    Item item;
    item.status = c.status;
    item.progress.Get<0>() = c.total;
    item.progress.Get<1>() = c.done;
    item.installProgress = c.install;
    ViewManager::ShowStatus(bar, item);
    EXPECT_EQ(TextOf(bar), *c.text ? c.text : "before") << c.status << " " << c.total;
    const GLX::Value* value = ViewManager::GetBarValue(bar);
    if (c.valueKept) {
      EXPECT_EQ(value, nullptr) << c.text << ": no value yet";
    } else {
      // Adding one to both sides keeps the quotient defined for a total of zero; 1 MiB of 3 MiB
      // gives 1048577 / 3145729, about 0.333. The comparison is exact, so the expected value must
      // be computed in float in the same way.
      const float expected = c.status == ORV::DownloadManager::kStatusInstalling
                                 ? c.install
                                 : (static_cast<float>(c.done) + 1.0f) / (static_cast<float>(c.total) + 1.0f);
      ASSERT_NE(value, nullptr) << c.text;
      EXPECT_EQ(value->value, expected) << c.text;
    }
    // The Cancel object is the bar's one child, so an empty bar means that it was removed, which
    // installing does.
    EXPECT_EQ(!bar.IsEmpty(), c.cancelKept) << c.text;
  }
}

// The unit changes just above 0x40000000 bytes: exactly that many are 1024 MiB, one more is
// "1.00gb". Mebibytes are cut, so 1048575 gives 0, while gibibytes are rounded, so 0xFFFFFFFF
// gives 4.00. The last case, 10.5 GiB, needs more than 32 bits.
TEST(ViewManagerBars, SizesUpToOneGibibyteAreWholeMebibytesAndLargerOnesGibibytesToTwoPlaces) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, " (0mb)"},
      {1048575, " (0mb)"},
      {2097152, " (2mb)"},
      {0x40000000u, " (1024mb)"},
      {0x40000001u, " (1.00gb)"},
      {0x60000000u, " (1.50gb)"},
      {0xFFFFFFFFu, " (4.00gb)"},
      {0x2A0000000ull, " (10.50gb)"},
  };
  // The text starts with a space because it is appended to a word, as in "Downloading" followed by
  // " (2mb)".
  for (const auto& [bytes, text] : cases) {
    const Vantor::WString size = ViewManager::SizeText(bytes);
    EXPECT_EQ(std::string(size.begin(), size.end()), text) << bytes;
  }
}

TEST_F(ViewManagerTest, SeveralItemEventsGiveOneSelectionUpdate) {
  // Runs the passes due after set-up first; the zero checked below also shows that they made no
  // selection update.
  Frame();
  const ORV::Database::Table::RecordType record(database->GetTable(), 0);
  // No row object is involved in these events, so a null reference is passed for it.
  for (const auto type : {Quarry::DatabaseView::kItemAddedToSelection, Quarry::DatabaseView::kItemDeselected,
                          Quarry::DatabaseView::kItemAddedToSelection})
    EXPECT_TRUE(Quarry::DatabaseView::ItemEvent::Emit(*view, type, record, *Vantor::Detail::NullOf<GLX::Object>()))
        << "every event is taken";
  EXPECT_EQ(manager->updates, 0);
  Frame();
  EXPECT_EQ(manager->updates, 1);
  Frame();
  EXPECT_EQ(manager->updates, 1) << "nothing new, no update";
}

TEST_F(ViewManagerTest, ADragOfAnItemThatIsNoAudioCarriesItsPathAndOfAudioItsSample) {
  const std::string text = mHome + "/notes.txt";
  std::ofstream(text) << "not audio";
  const std::string wav = mHome + "/tone.wav";
  // Writes a quarter second of a 440 Hz tone, 16-bit mono; its 44100 Hz rate is what the sample
  // check below expects.
  ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + wav + "' synth 0.25 sine 440 2>&1");
  const ORV::Database::Table::RecordType record(database->GetTable(), 1);

  GLX::Object& row = *new (Vantor::Heap{}) GLX::Object();
  row.SetParent(*root);
  manager->contentPath = Wide(text);
  ASSERT_TRUE(Quarry::DatabaseView::ItemEvent::Emit(*view, Quarry::DatabaseView::kItemDragged, record, row));
  using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
  // The drag leaves its data on the row that the event was emitted with: first a key made from the
  // payload's type index, then the payload object.
  const auto* data = Vantor::Data::Detail::Setter<GLX::Detail::DragData>::Get(row, Vantor::Key32());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetValue().Get<0>(), Vantor::Key32(Vantor::RunTimeTypeIndex<Paths>::value));
  // The type is asserted before the static_cast, which checks nothing itself.
  ASSERT_TRUE(data->GetValue().Get<1>()->IsA<Paths>());
  const auto& paths = static_cast<const Paths&>(*data->GetValue().Get<1>()).GetValue();
  ASSERT_EQ(paths.GetSize(), 1u);
  EXPECT_EQ(std::string(paths[0].begin(), paths[0].end()), text);
  // Ends this drag before the same row starts the next one.
  row.CancelDrag();

  manager->contentPath = Wide(wav);
  ASSERT_TRUE(Quarry::DatabaseView::ItemEvent::Emit(*view, Quarry::DatabaseView::kItemDragged, record, row));
  data = Vantor::Data::Detail::Setter<GLX::Detail::DragData>::Get(row, Vantor::Key32());
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->GetValue().Get<1>()->IsA<DSP::SampleRefs>());
  const auto& samples = static_cast<const DSP::SampleRefs&>(*data->GetValue().Get<1>()).GetValue();
  ASSERT_EQ(samples.GetSize(), 1u);
  EXPECT_EQ(samples[0].sample->GetRate(), 44100.0f);
  EXPECT_EQ(samples[0].start, 0u);
  // Start 0 with length kAll refers to the whole sample, not to a part of it.
  EXPECT_EQ(samples[0].length, DSP::SampleRef::kAll);
  row.CancelDrag();

  // An empty path drags nothing.
  row.OnRemoveObject(Vantor::Data::Detail::Setter<GLX::Detail::DragData>::AddressOf(Vantor::Key32()));
  manager->contentPath = Vantor::WString();
  ASSERT_TRUE(Quarry::DatabaseView::ItemEvent::Emit(*view, Quarry::DatabaseView::kItemDragged, record, row));
  // The data of the audio drag was removed before this event, so null means that the empty path
  // attached nothing, although the event was still taken.
  EXPECT_EQ(Vantor::Data::Detail::Setter<GLX::Detail::DragData>::Get(row, Vantor::Key32()), nullptr);
}

// Makes a plain ViewManager beside the fixture's own, since TestManager overrides the methods
// checked here; held keeps it alive until the test ends.
TEST_F(ViewManagerTest, TheBaseItemPathIsTheCloudPathOfThePreviewOrContentChunk) {
  ViewManager& base = *new (Vantor::Heap{}) ViewManager(*extension, *view);
  const Vantor::Reference<ViewManager> held(&base);
  const ORV::Database::Table::RecordType record(database->GetTable(), 0);
  const Vantor::WString preview = base.GetItemPath(record, true);
  const Vantor::WString content = base.GetItemPath(record, false);
  // With position 0, rfind tries just the start of the string, so a result of 0 means that the
  // path begins with ":cld".
  EXPECT_EQ(std::wstring(preview.begin(), preview.end()).rfind(L":cld", 0), 0u);
  EXPECT_NE(std::wstring(preview.begin(), preview.end()), std::wstring(content.begin(), content.end()));
  EXPECT_TRUE(base.GetDownloadDescription(kPack, {}).Empty());
}

}  // namespace
}  // namespace Plexa::Nimbus
