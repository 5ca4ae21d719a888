#include "shell/tether/Http.h"

#include "shell/tether/tests/ServiceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tether::Detail {
namespace {

using namespace Vantor;

/// An output stream that keeps what it is given and what the progress pair
/// read when the first block came. It may clear a run flag at the first
/// block, or refuse every block as a full disk does (its position stays).
class RecordingFile final : public System::File {
 public:
  RecordingFile(const Progress& progress, RunFlag* clearAtFirstBlock = nullptr, bool refuse = false)
      : mProgress(progress), mClearAtFirstBlock(clearAtFirstBlock), mRefuse(refuse) {}

  bool Status() const override { return true; }
  bool IsWritable() const override { return true; }
  std::uint64_t GetSize() const override { return bytes.size(); }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t GetPosition() const override { return bytes.size(); }
  unsigned int Read(void*, unsigned int) override { return 0; }
  void Write(const void* source, unsigned int count) override {
    if (writes++ == 0) {
      firstTotal = mProgress.Get<0>();
      firstReceived = mProgress.Get<1>();
      if (mClearAtFirstBlock) mClearAtFirstBlock->Clear();
    }
    if (!mRefuse) bytes.append(static_cast<const char*>(source), count);
  }
  void Sync() override {}
  void Truncate() override {}

  std::string bytes;
  unsigned int writes = 0;
  unsigned int firstTotal = 0;
  unsigned int firstReceived = 0;

 private:
  const Progress& mProgress;
  RunFlag* mClearAtFirstBlock;
  bool mRefuse;
};

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sSuite = new SuiteServer(false); }
  static void TearDownTestSuite() {
    delete sSuite;
    sSuite = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(sSuite->host.empty()) << "python3 runs the tests' server"; }

  static Http Transfer(const char* path, CStringView host = sSuite->GetHost()) {
    return Http(false, host, CStringView(path), CStringView());
  }
  /// A stream over file; the handle keeps a retain, the test keeps the object.
  static File::OutStream Over(RecordingFile& file) { return File::OutStream(Reference<System::File>(&file)); }

  static inline SuiteServer* sSuite = nullptr;
  Progress mProgress;
  RunFlag mRunning;
};

TEST_F(HttpTest, RangeHeaderIsSentOnlyForARangeAndEndsAtStartPlusLengthMinusOne) {
  struct Case {
    unsigned int start, length;
    const char* sent;
  };
  const Case cases[] = {
      {0, Http::kWhole, "none"},
      {0, 50, "bytes=0-49"},
      {100, 50, "bytes=100-149"},
      {100, Http::kWhole, "bytes=100-98"},  // the end wraps in 32 bits
  };
  for (const Case& c : cases) {
    RecordingFile file(mProgress);
    File::OutStream out = Over(file);
    EXPECT_EQ(Transfer("echo-range").Get(out, c.start, c.length, mProgress, mRunning), 200u);
    EXPECT_EQ(file.bytes, c.sent) << c.start << " " << c.length;
  }
  RecordingFile whole(mProgress);
  File::OutStream out = Over(whole);
  EXPECT_EQ(Transfer("echo-range").Get(out, mProgress, mRunning), 200u);
  EXPECT_EQ(whole.bytes, "none");
}

TEST_F(HttpTest, ProgressPairFollowsTheSizeHeadersFromBeforeTheFirstBlockToAfterTheLast) {
  struct Case {
    const char* path;
    unsigned int status, firstTotal, firstReceived, total, received;
  };
  const Case cases[] = {
      {"length", 200, 5000, 0, 5000, 5000},
      {"lower", 200, 5000, 0, 5000, 5000},  // header names match whatever their case
      // Content-Length after Content-Range used to win and count the part from 0 as if it were all.
      {"range", 206, 8192, 4096, 8192, 8192},
      {"range-after-length", 206, 8192, 4096, 8192, 8192},
      {"lower-range", 206, 20, 10, 20, 20},
      {"star", 206, 0, 0, 0, 100},  // an unknown total holds no digit
  };
  for (const Case& c : cases) {
    RecordingFile file(mProgress);
    File::OutStream out = Over(file);
    EXPECT_EQ(Transfer(c.path).Get(out, mProgress, mRunning), c.status) << c.path;
    EXPECT_EQ(file.firstTotal, c.firstTotal) << c.path;
    EXPECT_EQ(file.firstReceived, c.firstReceived) << c.path;
    EXPECT_EQ(mProgress.Get<0>(), c.total) << c.path;
    EXPECT_EQ(mProgress.Get<1>(), c.received) << c.path;
    EXPECT_EQ(out.written, c.received - c.firstReceived) << c.path;
  }
}

TEST_F(HttpTest, ContentRangeWithoutAStartKeepsReceivedAtZero) {
  RecordingFile file(mProgress);
  File::OutStream out = Over(file);
  EXPECT_EQ(Transfer("unsatisfiable").Get(out, 9000, 10, mProgress, mRunning), 416u);
  EXPECT_EQ(mProgress.Get<0>(), 8192u);
  EXPECT_EQ(mProgress.Get<1>(), 0u);
  EXPECT_EQ(file.writes, 0u);
}

TEST_F(HttpTest, PostSendsTheBodyAndStreamsTheReply) {
  RecordingFile file(mProgress);
  File::OutStream out = Over(file);
  const std::string body = "posted bytes";
  EXPECT_EQ(Transfer("echo").Post(out, {reinterpret_cast<const unsigned char*>(body.data()), 12}, mProgress, mRunning),
            200u);
  EXPECT_EQ(file.bytes, body);
  EXPECT_EQ(mProgress.Get<0>(), 12u);
  EXPECT_EQ(mProgress.Get<1>(), 12u);
}

TEST_F(HttpTest, RunFlagClearedDuringTheBodyStopsAfterThatBlock) {
  RecordingFile file(mProgress, &mRunning);
  File::OutStream out = Over(file);
  EXPECT_EQ(Transfer("long").Get(out, mProgress, mRunning), Http::kStopped);
  EXPECT_EQ(file.writes, 1u);
  EXPECT_EQ(mProgress.Get<1>(), file.bytes.size());
  EXPECT_LT(file.bytes.size(), 40000u);
}

TEST_F(HttpTest, BlockTheStreamCannotTakeStopsTheTransfer) {
  // A full disk used to go unnoticed, and a body cut short passed for complete.
  RecordingFile full(mProgress, nullptr, true);
  File::OutStream out = Over(full);
  EXPECT_EQ(Transfer("long").Get(out, mProgress, mRunning), Http::kStopped);
  EXPECT_EQ(full.writes, 1u);
  EXPECT_EQ(mProgress.Get<1>(), 0u);

  File::OutStream nowhere;
  EXPECT_EQ(Transfer("length").Get(nowhere, mProgress, mRunning), Http::kStopped);
}

TEST_F(HttpTest, NoResponseGivesZeroAndLeavesTheProgressUnknown) {
  RecordingFile file(mProgress);
  File::OutStream out = Over(file);
  EXPECT_EQ(Transfer("length", CStringView("127.0.0.1:1")).Get(out, mProgress, mRunning), 0u);
  EXPECT_EQ(mProgress.Get<0>(), Http::kUnknownTotal);
  EXPECT_EQ(mProgress.Get<1>(), 0u);
  EXPECT_TRUE(file.bytes.empty());
}

TEST_F(HttpTest, GetHeadersKeysEachNameAsTheServerWroteIt) {
  Http http = Transfer("echo-range");
  const Headers headers = http.GetHeaders();
  const CString* custom = headers.SearchValue(Key32("X-Custom"), static_cast<const CString*>(nullptr));
  ASSERT_NE(custom, nullptr);
  EXPECT_STREQ(custom->GetData(), "Value");
  EXPECT_EQ(headers.Search(Key32("x-custom")), Headers::kNotFound);
  EXPECT_NE(headers.Search(Key32("Content-Length")), Headers::kNotFound);
  EXPECT_TRUE(Transfer("echo-range", CStringView("127.0.0.1:1")).GetHeaders().Empty());
}

}  // namespace
}  // namespace tether::Detail
