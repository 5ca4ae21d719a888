#include "instrument/ui/Streamer.h"

#include "audio/dsp/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/ui/AuditionBar.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Session.h"
#include "shell/Notifications.h"
#include "shell/tests/LocalServerFixture.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The streamer against a local TLS server of cloud chunks (tests/data/
// nimbus_server.py), with items made by sox and lame in the test's home and
// the audition bar over an audition module of its own.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Nimbus::Streamer;
using Vantor::Reference;

TEST(StreamerEstimateTest, FramesFollowLengthAndBitRateAndImplausibleStreamsAreNotPreviewed) {
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
  struct Case {
    const char* what;
    unsigned int rate;
    std::uint64_t length;
    unsigned int bitRate;
    unsigned int frames;
  };
  const Case cases[] = {
      {"100 s at 128 kbit/s", 44100, 1600000, 128000, 4410001},
      {"just under 20 minutes", 44100, 19199984, 128000, 52919956},
      {"20 minutes and a frame", 44100, 19200000, 128000, 0},
      // These used to divide by zero, allocate gigabytes and give one frame.
      {"bit rate 0", 44100, 1600000, 0, 0},
      {"bit rate below a byte per second", 44100, 1600000, 7, 0},
      {"no length", 44100, 0, 128000, 0},
      {"4 GiB at 8 kbit/s", 8000, kFourGiB, 8000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Streamer::EstimateFrames(c.rate, c.length, c.bitRate), c.frames) << c.what;
}

/// The cloud database of the items, and their record.
constexpr std::uint32_t kDatabase = 0x11223344u;
constexpr std::uint32_t kRecord = 7u;

/// The items' server, over TLS only and verified against its own
/// certificate: items used to come over plain HTTP.
inline constexpr char kNimbusServer[] = PLEXA_NIMBUS_SERVER;

class StreamerTest : public AuditionBarViewTest<ORV::Testing::LocalServerTest<kNimbusServer>> {
 protected:
  void SetUp() override {
    AuditionBarViewTest::SetUp();
    MakeBar();
    // A fresh settings store: preview on.
    bar->OnAttachWindow();
  }

  /// An MP3 of sweeps (one per channel, so the audio matches itself at one
  /// delay only) at 128 kbit/s in the test's home.
  std::string Encode(const std::string& name, unsigned int seconds, unsigned int channels) {
    const std::string source = mHome + "/" + name + ".wav";
    const std::string mp3 = mHome + "/" + name + ".mp3";
    const std::string sines = channels == 2 ? "sine 200-3000 sine 3000-200" : "sine 200-3000";
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c " + std::to_string(channels) + " '" + source + "' synth " +
                          std::to_string(seconds) + " " + sines + " vol 0.5 2>&1");
    ORV::Testing::RunTool("lame --silent -b 128 " + std::string(channels == 1 ? "-m m " : "") + "'" + source + "' '" +
                          mp3 + "' 2>&1");
    return mp3;
  }
  /// The eight hex digits of an id's four bytes in memory order.
  static std::string Hex(std::uint32_t id) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 4; ++i, id >>= 8) text += {digits[(id >> 4) & 15u], digits[id & 15u]};
    return text;
  }
  /// The server sends file as chunk in mode.
  static void Serve(std::uint32_t chunk, const std::string& file, const std::string& mode) {
    const std::string served = sServer->GetFolder() + "/" + Hex(chunk);
    std::filesystem::copy_file(file, served, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(served + ".mode") << mode;
  }
  static Vantor::WString CloudPath(std::uint32_t chunk) {
    return Wide(":cld/" + Hex(kDatabase) + "/" + Hex(kRecord) + "/" + Hex(chunk));
  }
  std::string CachePath(std::uint32_t chunk) const {
    const Vantor::WString path = session->Retrieve(Vantor::Key32(Nimbus::kNamespace), Vantor::Key32(kDatabase))
                                     .GetChunkPath(kRecord, Vantor::Key32(chunk));
    return std::filesystem::path(std::wstring(path.GetData(), path.GetSize())).string();
  }
  /// The bar's streamer, null without one.
  Streamer* GetStreamer() const {
    Vantor::Object* streamer = nullptr;
    bar->OnQueryObject(Streamer::GetAddress(), streamer);
    return streamer ? Vantor::Cast<Streamer>(streamer) : nullptr;
  }
  /// How many notifications the bar shows that a preview failed (outside a
  /// window, it hosts them itself).
  unsigned int Failures() const {
    unsigned int count = 0;
    for (Vantor::GLX::Core::Object* child = bar->GetLast(); child; child = child->GetPrevious()) {
      if (!child->IsA<ORV::Notifications>()) continue;
      auto& list = static_cast<ORV::Notifications*>(child)->GetList();
      for (Vantor::GLX::Core::Object* row = list.GetLast(); row; row = row->GetPrevious()) {
        const Vantor::WString& text = GLX::GetText(static_cast<GLX::Object&>(*row->GetLast()), Vantor::Key32());
        count += std::wstring(text.begin(), text.end()) == L"The preview could not be downloaded" ? 1 : 0;
      }
    }
    return count;
  }
  /// How many requests the server had for chunk.
  static unsigned int Requests(std::uint32_t chunk) {
    std::ifstream log(sServer->GetFolder() + "/requests.log");
    unsigned int count = 0;
    for (std::string line; std::getline(log, line);) count += line.ends_with("/" + Hex(chunk)) ? 1 : 0;
    return count;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  /// The rig's left output while the preview plays through frames.
  std::vector<float> Play(unsigned int frames) {
    std::vector<float> played;
    while (played.size() < frames) {
      rig->Block();
      played.insert(played.end(), rig->outputs[0].begin(), rig->outputs[0].end());
    }
    played.resize(frames);
    return played;
  }
  /// The correlation of got with wanted delayed by lag.
  static double Correlation(const std::vector<float>& got, const float* wanted, unsigned int wantedSize,
                            unsigned int lag, unsigned int end) {
    double product = 0, gotEnergy = 0, wantedEnergy = 0;
    for (unsigned int i = 0; i + lag < end && i < wantedSize; ++i) {
      product += double{wanted[i]} * got[i + lag];
      wantedEnergy += double{wanted[i]} * wanted[i];
      gotEnergy += double{got[i + lag]} * got[i + lag];
    }
    return product / std::sqrt(wantedEnergy * gotEnergy);
  }
};

TEST_F(StreamerTest, AnItemPlaysFromTheSecondTickAfterItsFirstFrameAndIsCachedWhole) {
  constexpr std::uint32_t kChunk = 0x0Au;
  const std::string mp3 = Encode("stereo", 3, 2);
  Serve(kChunk, mp3, "normal");
  ASSERT_TRUE(bar->Audition(CloudPath(kChunk)));
  Streamer* streamer = GetStreamer();
  ASSERT_NE(streamer, nullptr);
  ASSERT_TRUE(ORV::Testing::WaitUntil([&] { return streamer->GetFrames() != 0; }));
  const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(mp3));
  EXPECT_EQ(streamer->GetFrames(), Streamer::EstimateFrames(44100, size, 128000));

  Tick();
  EXPECT_FALSE(rig->audition.Playing()) << "the first tick makes the sample";
  DSP::Sample& sample = streamer->GetSample();
  EXPECT_EQ(sample.GetFrames(), streamer->GetFrames());
  EXPECT_EQ(sample.GetChannels(), 2u);
  EXPECT_EQ(DSP::Sample::Retrieve(streamer->GetCachePath()).Get(), &sample) << "pooled under the cache path";
  Tick();
  EXPECT_TRUE(rig->audition.Playing()) << "the second tick hands it over";
  EXPECT_EQ(opened.size(), 0u) << "previewed, not opened";

  ASSERT_TRUE(ORV::Testing::WaitUntil([&] { return streamer->IsFinished(); }));
  EXPECT_EQ(Read(CachePath(kChunk)), Read(mp3)) << "the cache file is the served one";
  EXPECT_FALSE(std::filesystem::exists(CachePath(kChunk) + ".part"));
  // The whole reply came before the sample existed: what it held is decoded all the same.
  const unsigned int written = streamer->GetWritten();
  EXPECT_GT(written, sample.GetFrames() - 2 * OpenMP3::Frame::kMaxSamples);

  const std::string reference = mHome + "/reference.wav";
  ORV::Testing::RunTool("mpg123 -q -w '" + reference + "' '" + mp3 + "' 2>&1");
  const Reference<DSP::Sample> wanted = DSP::Sample::Retrieve(Wide(reference));
  ASSERT_GT(wanted->GetFrames(), 44100u);
  const std::vector<float> played = Play(written);
  // Ours keeps the encoder's delay that mpg123 trims: find it on a stretch, then take the whole span.
  unsigned int lag = 0;
  double best = -1.0;
  for (unsigned int delay = 0; delay < 2 * OpenMP3::Frame::kMaxSamples + 100; ++delay) {
    const double correlation = Correlation(played, wanted->GetPlane(0) + 20000, 8000, delay + 20000, written);
    if (correlation > best) best = correlation, lag = delay;
  }
  EXPECT_GT(Correlation(played, wanted->GetPlane(0), wanted->GetFrames(), lag, written), 0.99) << "lag " << lag;

  const unsigned int before = Requests(kChunk);
  EXPECT_EQ(before, 1u);
  const std::string asked = "/nimbus/" + Hex(kDatabase) + "/" + Hex(kRecord) + "/" + Hex(kChunk) + "\n";
  EXPECT_NE(Read(sServer->GetFolder() + "/requests.log").find(asked), std::string::npos) << "database, record, chunk";
  bar->StopAudition();
  EXPECT_TRUE(bar->Audition(CloudPath(kChunk)));
  EXPECT_TRUE(rig->audition.Playing()) << "from the cache file";
  EXPECT_EQ(Requests(kChunk), before) << "no second request";
}

TEST_F(StreamerTest, OnlyAWholeReplyOfStatus200BecomesTheCacheFile) {
  const std::string mp3 = Encode("item", 3, 2);
  struct Case {
    const char* what;
    std::uint32_t chunk;
    const char* mode;
    bool cached;
  };
  // The first two used to leave a file that later previews played as the whole item.
  const Case cases[] = {
      {"404 with a page", 0x21u, "missing", false},
      {"closed early", 0x22u, "cut", false},
      // The header name used to be compared with its case, which left the length unknown.
      {"content-length in lower case", 0x23u, "lower", true},
  };
  for (const Case& c : cases) {
    // A partial item of the case before plays until it has faded out.
    bar->StopAudition();
    for (int i = 0; i < 1000 && rig->audition.Playing(); ++i) rig->Block();
    Serve(c.chunk, mp3, c.mode);
    ASSERT_TRUE(bar->Audition(CloudPath(c.chunk))) << c.what;
    Streamer* streamer = GetStreamer();
    ASSERT_NE(streamer, nullptr) << c.what;
    const unsigned int failures = Failures();
    ASSERT_TRUE(TickUntil([&] { return streamer->IsFinished(); })) << c.what;
    Tick(2);
    // A failed download used to end without a word to anybody.
    EXPECT_EQ(Failures(), failures + (c.cached ? 0 : 1)) << c.what;
    EXPECT_EQ(std::filesystem::exists(CachePath(c.chunk)), c.cached) << c.what;
    EXPECT_FALSE(std::filesystem::exists(CachePath(c.chunk) + ".part")) << c.what;
    if (!c.cached) continue;
    EXPECT_EQ(Read(CachePath(c.chunk)), Read(mp3)) << c.what;
    ASSERT_TRUE(TickUntil([&] { return rig->audition.Playing(); })) << c.what << ": previewed";
    EXPECT_EQ(streamer->GetFrames(), Streamer::EstimateFrames(44100, Read(mp3).size(), 128000)) << c.what;
  }
  EXPECT_EQ(Requests(0x21u) + Requests(0x22u) + Requests(0x23u), 3u);
}

TEST_F(StreamerTest, AMonoItemGivesOneChannel) {
  constexpr std::uint32_t kChunk = 0x30u;
  Serve(kChunk, Encode("mono", 1, 1), "normal");
  ASSERT_TRUE(bar->Audition(CloudPath(kChunk)));
  Streamer* streamer = GetStreamer();
  ASSERT_TRUE(TickUntil([&] { return rig->audition.Playing(); }));
  EXPECT_EQ(streamer->GetChannels(), 1u);
  EXPECT_EQ(streamer->GetSample().GetChannels(), 1u);
}

TEST_F(StreamerTest, InCycleModeAtTheHandOverTheItemIsOpenedThroughTheStreamer) {
  constexpr std::uint32_t kChunk = 0x31u;
  Serve(kChunk, Encode("cycled", 1, 2), "normal");
  ASSERT_TRUE(bar->Audition(CloudPath(kChunk)));
  Streamer* streamer = GetStreamer();
  ASSERT_TRUE(ORV::Testing::WaitUntil([&] { return streamer->GetFrames() != 0; }));
  Tick();
  GLX::Event down(GLX::MsgID::kMouseDown);
  bar->OnMessage(bar->GetCycleButton(), down);
  ASSERT_TRUE(bar->CycleMode());
  // The views open the cache path while the streamer stands in for its file.
  Vantor::File::InStream stream;
  owner->SetDelegate(kOpenFileEvent, [&](GLX::Object&, GLX::Msg&) {
    const Vantor::File::FileSystem::Lock lock(ORV::global->GetFileSystem());
    Vantor::WString path = streamer->GetCachePath();
    std::uint64_t time = 0;
    Vantor::Key32 locator;
    stream = ORV::global->GetFileSystem().Open(lock, path, time, locator);
    EXPECT_EQ(locator, Vantor::Key32(Nimbus::kNamespace));
    return true;
  });
  Tick();
  EXPECT_EQ(stream.file.Get(), static_cast<Vantor::System::File*>(streamer));
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_FALSE(rig->audition.Playing());
}

TEST_F(StreamerTest, ASecondPreviewStopsTheFirstDownloadWhichLeavesNoFile) {
  constexpr std::uint32_t kFirst = 0x40u;
  constexpr std::uint32_t kSecond = 0x41u;
  // About a megabyte at 8 KiB every 50 ms: six seconds of download.
  Serve(kFirst, Encode("long", 60, 2), "slow");
  Serve(kSecond, Encode("short", 1, 2), "normal");
  ASSERT_TRUE(bar->Audition(CloudPath(kFirst)));
  Streamer* first = GetStreamer();
  ASSERT_TRUE(ORV::Testing::WaitUntil([&] { return first->GetFrames() != 0; }));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(bar->Audition(CloudPath(kSecond)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "stopped, not downloaded to the end";
  EXPECT_NE(GetStreamer(), first);
  // An aborted download used to stay as a partial cache file, played for ever after.
  EXPECT_FALSE(std::filesystem::exists(CachePath(kFirst)));
  EXPECT_FALSE(std::filesystem::exists(CachePath(kFirst) + ".part"));
  ASSERT_TRUE(TickUntil([&] { return GetStreamer()->IsFinished() && std::filesystem::exists(CachePath(kSecond)); }));
  Tick(2);
  EXPECT_EQ(Failures(), 0u) << "a download stopped for another is no failure";
}

}  // namespace
}  // namespace Plexa::Testing
