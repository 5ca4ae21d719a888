/*
 * Checks how usage records are queued in the settings and sent to the web service, and how
 * properties, states and events are kept in memory. A signed-in run leaves a record when the
 * library closes, and the next start submits the queue if it is larger than the threshold in its
 * header. The server tests therefore open and close the library several times and compare the
 * queue and the number of request bodies in between. The instance tests need no server.
 */
#include "shell/Analytics.h"

#include "framework/core/Decoder.h"
#include "framework/core/Scrambler.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/ServerFixture.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"
#include "shell/tether/UnixTimestamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ORV::Analytics {
namespace {

using namespace Vantor;
using Testing::AsString;
using Testing::Little;
using Testing::View;

// An empty queue is just these 8 bytes: a zero and the size the queue must exceed to be sent. With
// a threshold of 8 the first record is enough; after a confirmation it is 2048.
std::string Header(unsigned int threshold) { return Little(0u) + Little(threshold); }

// The marker keeps a value that is missing apart from one that is stored but empty.
std::string Blob(Data::Dynamic& record, const char* name) {
  const Bytes* value = FindSetting(record, Key32(name));
  return value ? AsString(value->GetValue()) : "(absent)";
}

/// The web service of the tests' server.
class AnalyticsTest : public Testing::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // Tests compare with this count, so bodies written before the test began do not matter.
    mBodiesBefore = CountBodies();
  }

  /// Signs in through the service and lets a second of up-time pass, so
  /// that the run leaves its record.
  void SignInAndRun() {
    // Holds the request until the sign-in has gone through; 42 is the user the test server answers
    // with.
    Reference<tether::Detail::HttpRequest> login(
        &tether::Login(CStringView("user@example.com"), CStringView("secret"), {}, {}));
    ASSERT_TRUE(TickUntil([] { return tether::GetUserID() == 42; }));
    Tick(41);
  }

  // Reads the settings of the running library, so it may be called only between Open and CloseAll.
  std::string Queue() const {
    const Bytes* queue = FindSetting(global->GetSettings(), kAnalytics);
    return queue ? AsString(queue->GetValue()) : "(absent)";
  }

  /// The record of the custom call in a web-API request body: after the
  /// header, the sign-in token and the chunk count, one chunk whose content
  /// is the token body, the command key and the packed record.
  static bool DecodeCustomRecord(const std::string& body, Key32& command, Data::Dynamic& record) {
    // The fields have to be read in the order they lie in the body, since each length tells where
    // the next part starts. The chunk's key and size are read only to get past them.
    Data::Decoder decoder(View(body));
    decoder.Skip(16);
    unsigned short tokenSize = 0;
    Data::Decode(decoder, tokenSize);
    decoder.Skip(tokenSize);
    unsigned int chunks = 0, key = 0, size = 0, tokenBody = 0;
    Data::Detail::DecodeArgumentsR(decoder, chunks, key, size, tokenBody);
    decoder.Skip(tokenBody);
    Data::Decode(decoder, command);
    // The decoder is checked first, so that a body cut short is not handed on to be unpacked.
    return !decoder.IsFailed() && chunks == 1 &&
           File::ibinary.OnUnpack({decoder.GetCursor(), static_cast<unsigned int>(decoder.GetRemaining())}, record,
                                  File::ErrorHandler());
  }

  int mBodiesBefore = 0;
};

TEST_F(AnalyticsTest, TheFirstStartMakesTheQueueAndSendsNothing) {
  Open();
  EXPECT_EQ(Queue(), Header(8));
  Tick(20);
  CloseAll();
  EXPECT_EQ(CountBodies(), mBodiesBefore);
}

TEST_F(AnalyticsTest, ASignedInRunIsSentAtTheNextStartAndTheConfirmationEmptiesTheQueue) {
  // Taken before the library starts, as the lower bound for the record's timestamp.
  const unsigned int started = tether::Detail::FromUnixTimestamp(static_cast<std::uint64_t>(std::time(nullptr)));
  Open();
  SignInAndRun();
  {
    // The inner scope ends this object before CloseAll; a living instance would keep the session,
    // and with it the record, from being finished.
    Instance analytics(CStringView("Engine"));
    analytics.LogEvent(CStringView("Nimbus/Shop/InstallSoundPack"));
  }
  CloseAll();

  Open();
  // One record was queued; its submission empties the queue on confirmation.
  ASSERT_TRUE(TickUntil([&] { return Queue() == Header(2048); }));
  const int body = CountBodies();
  ASSERT_GT(body, mBodiesBefore);
  Key32 command;
  Data::Dynamic sent;
  ASSERT_TRUE(DecodeCustomRecord(ReadBody(body), command, sent));
  EXPECT_EQ(command, Key32("Analytics"));
  EXPECT_EQ(Blob(sent, "version"), std::string(1, '\x01'));

  // The data is the record unscrambled: the run's properties, then an empty event buffer.
  const std::string data = Blob(sent, "data");
  Data::Decoder decoder(View(data));
  File::PropertySet record;
  ASSERT_TRUE(record.Decode(decoder));
  // Starts at 1 so that a failed read cannot pass for the expected 0. The event logged above is
  // not part of the record.
  unsigned int events = 1;
  Data::Decode(decoder, events);
  EXPECT_EQ(events, 0u);
  EXPECT_TRUE(decoder.AtEnd() && !decoder.IsFailed());
  EXPECT_EQ(Blob(record, "Product"), "Kerf");
  EXPECT_EQ(Blob(record, "UserID"), Little(42u));
  EXPECT_EQ(Blob(record, "OperatingSystem"), "Linux");
  EXPECT_EQ(Blob(record, "Platform"), "Standalone");
  EXPECT_EQ(Blob(record, "PluginHost"), "");
  EXPECT_EQ(Blob(record, "Architecture"), "x64");
  const std::string timestamp = Blob(record, "Timestamp");
  ASSERT_EQ(timestamp.size(), 4u);
  unsigned int minute = 0;
  std::memcpy(&minute, timestamp.data(), 4);
  EXPECT_GE(minute, started);
  // Allows one step more, as the clock may move on between the two readings.
  EXPECT_LE(minute, started + 1);
}

TEST_F(AnalyticsTest, AConfirmedQueueKeepsAShortRecordForALaterRun) {
  Open();
  SignInAndRun();
  CloseAll();
  Open();
  ASSERT_TRUE(TickUntil([&] { return Queue() == Header(2048); }));
  // The second run adds its record to a queue whose threshold is now 2048, where the first run's
  // had been 8.
  SignInAndRun();
  CloseAll();

  Open();
  const int bodies = CountBodies();
  // Gives a submission time to go out, so that the unchanged count means something.
  Tick(40);
  EXPECT_EQ(CountBodies(), bodies) << "one record is not above the threshold of 2048";
  EXPECT_GT(Queue().size(), 8u);
  EXPECT_EQ(Queue().substr(0, 8), Header(2048));
}

TEST_F(AnalyticsTest, ARefusedSubmissionKeepsTheQueue) {
  // Has to come before Open, so that the run starts with the service that refuses.
  UseService("api/refuse");
  Open();
  SignInAndRun();
  CloseAll();
  Open();
  // Read before any tick, while the submission has not been answered yet.
  const std::string queued = Queue();
  ASSERT_GT(queued.size(), 8u);
  // Waits for the refusal to arrive; checked earlier, the queue would be unchanged in any case.
  ASSERT_TRUE(TickUntil([] { return tether::Detail::GetLibrary().GetRequests().Empty(); }));
  EXPECT_GT(CountBodies(), mBodiesBefore);
  EXPECT_EQ(Queue(), queued);
}

TEST_F(AnalyticsTest, NobodySignedInLeavesNoRecord) {
  Open();
  // As many ticks as a signed-in run gets, so the missing sign-in is the only reason for the
  // missing record.
  Tick(41);
  CloseAll();
  Open();
  EXPECT_EQ(Queue(), Header(8));
}

using AnalyticsInstanceTest = Testing::ShellTest;

TEST_F(AnalyticsInstanceTest, APropertyReadsAsItWasSetAndAnAbsentOneIsEmpty) {
  Open();
  Session& session = global->GetAnalytics();
  auto text = [&session](const char* name) {
    const CString bytes = session.GetProperty(Key32(name));
    return std::string(bytes.GetData(), bytes.GetSize());
  };
  EXPECT_EQ(text("Product"), "Kerf");
  EXPECT_EQ(text("Version"), "");
  session.SetProperty(Key32("Version"), CStringView("2.0.051"));
  EXPECT_EQ(text("Version"), "2.0.051");
}

TEST_F(AnalyticsInstanceTest, StatesRememberTheKeyOfTheirLastValue) {
  Open();
  Instance analytics(CStringView("Engine"));
  analytics.SetState(CStringView("Mode"), CStringView("Slice"));
  analytics.SetState(CStringView("Mode"), CStringView("Slice"));
  analytics.SetState(CStringView("Grid"), CStringView("1/16"));
  // Setting the same state again adds no second entry: there is one for each name.
  ASSERT_EQ(analytics.GetStates().GetSize(), 2u);
  EXPECT_EQ(*analytics.GetStates().SearchValue(Key32("Mode"), nullptr), Key32("Slice"));
  analytics.ClearState(CStringView("Mode"));
  // Clearing keeps the entry and gives it the value 5381, so the search must still find it.
  EXPECT_EQ(analytics.GetStates().SearchValue(Key32("Mode"), nullptr)->GetValue(), 5381u);
}

TEST_F(AnalyticsInstanceTest, EventsAreCountedByTheKeyOfTheirName) {
  Open();
  Instance analytics(CStringView("Engine"));
  EXPECT_TRUE(analytics.GetEvents().Empty());
  analytics.LogEvent(CStringView("Nimbus/Shop/InstallSoundPack"));
  analytics.LogEvent(CStringView("Nimbus/Shop/InstallSoundPack"));
  analytics.LogEvent(CStringView("Other"));
  // Three calls but two names: a repeated name raises its count.
  ASSERT_EQ(analytics.GetEvents().GetSize(), 2u);
  EXPECT_EQ(*analytics.GetEvents().SearchValue(Key32("Nimbus/Shop/InstallSoundPack"), nullptr), 2u);
  EXPECT_EQ(*analytics.GetEvents().SearchValue(Key32("Other"), nullptr), 1u);
  EXPECT_TRUE(analytics.GetStates().Empty()) << "an event is no state";
}

// The session lives as long as its last holder: an engine module's
// analytics object that outlives the library ends it afterwards.
TEST_F(AnalyticsInstanceTest, AnInstanceKeepsTheSessionPastTheLibrary) {
  Open();
  {
    Instance analytics(CStringView("Engine"));
    // Closes the library while the instance still holds the session, which then ends at the brace
    // below, with no library left.
    CloseAll();
    EXPECT_FALSE(Library::Exists());
  }
  Open();
  // The settings are intact after the late end, and the run, with nobody signed in, has left no
  // record.
  EXPECT_EQ(AsString(FindSetting(global->GetSettings(), kAnalytics)->GetValue()), Header(8));
}

}  // namespace
}  // namespace ORV::Analytics
