/*
 * Follows the one library object of the process through acquisition, last release and renewal, and
 * checks what it owns: the cache folder, the shared plan, the bin ramp and the null analysis and
 * player. AquireLibrary hands the object out unretained, so it lives only while someone retains
 * it, which in these tests is usually the fixture's mLibrary, set through Hold.
 */
#include "audio/timestretch/Analysis.h"
#include "audio/timestretch/Library.h"
#include "audio/timestretch/Player.h"
#include "audio/timestretch/tests/ChronaFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// The process-wide library: its life, its cache folder and what it shares.

namespace Chrona::Testing {
namespace {

std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }
// Widens character by character, which is right only for ASCII paths.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

using LibraryTest = ChronaTest;

TEST_F(LibraryTest, TheCachePathIsEmptyBeforeAndTheChronaFolderOfTheCachesAfter) {
  EXPECT_TRUE(GetCachePath().Empty());
  Hold();
  EXPECT_EQ(Text(GetCachePath()), Wide(mCaches + "Chrona/"));
  EXPECT_TRUE(std::filesystem::is_directory(mCaches + "Chrona")) << "the folder is made";
}

TEST_F(LibraryTest, AnExistingCacheFolderIsKept) {
  std::filesystem::create_directories(mCaches + "Chrona");
  Hold();
  EXPECT_EQ(Text(GetCachePath()), Wide(mCaches + "Chrona/"));
}

TEST_F(LibraryTest, ASecondAcquisitionReturnsTheSameObjectUnretained) {
  Vantor::Object* first = AquireLibrary();
  Vantor::Object* second = AquireLibrary();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetRetainCount(), 0u) << "the caller retains what it keeps";
  // Handing it to mLibrary retains it, so the fixture can release it at the end.
  mLibrary = first;
}

TEST_F(LibraryTest, TheLastReleaseEndsTheLibraryAndTheNextAcquisitionBuildsItAnew) {
  Library& first = Hold();
  // Copied out, because first refers to an object that is gone once mLibrary is cleared.
  const std::wstring path = Text(first.cachePath);
  // A count the old members carry, which built anew they do not.
  first.nullAnalysis.Retain();
  first.nullPlayer.Retain();
  mLibrary = nullptr;
  EXPECT_TRUE(GetCachePath().Empty()) << "ended";
  Library& again = Hold();
  EXPECT_EQ(again.nullAnalysis.GetRetainCount(), 0u) << "members built anew";
  EXPECT_EQ(again.nullPlayer.GetRetainCount(), 0u);
  EXPECT_EQ(Text(GetCachePath()), path);
  EXPECT_EQ(again.sharedPlan.size, 2048u);
  EXPECT_EQ(again.sharedPlan.transform.GetSize(), 2048u);
  ASSERT_EQ(again.sharedPlan.window.GetSynthesis().GetSize(), 2048u);
  // Sample 1024 of a periodic Hann window of 2048 is 0.5 - 0.5 cos(pi) = 1.
  EXPECT_FLOAT_EQ(again.sharedPlan.window.GetSynthesis()[1024].Get<0>(), 1.0f) << "the Hann window's peak";
  EXPECT_EQ(again.sharedPlan.window.GetSynthesis()[0].Get<1>(), 1.0f);
}

// The vectors overlap: vector v holds v to v + 3, so the last of the 512 ends at 514. Aligned
// loads of four floats need the 16-byte alignment.
TEST_F(LibraryTest, TheBinRampStepsByOneFromVectorToVector) {
  const Library& library = Hold();
  ASSERT_EQ(library.binRampCount, 512u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(library.binRamp) % 16, 0u);
  struct Case {
    unsigned int vector;
    float lanes[4];
  };
  for (const Case& c : {Case{0, {0, 1, 2, 3}}, Case{1, {1, 2, 3, 4}}, Case{511, {511, 512, 513, 514}}})
    for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(library.binRamp[c.vector][lane], c.lanes[lane]) << c.vector;
}

TEST_F(LibraryTest, TheNullInstancesAreTheLibrarysOwnNullObjects) {
  Library& library = Hold();
  EXPECT_EQ(Vantor::Detail::NullInstance<Analysis>::instance, &library.nullAnalysis);
  EXPECT_EQ(Vantor::Detail::NullInstance<Player>::instance, &library.nullPlayer);
  EXPECT_TRUE(library.nullAnalysis.GetProgress().finished);
  EXPECT_EQ(library.nullAnalysis.GetProgress().fraction, 1.0f);
  EXPECT_EQ(&library.nullPlayer.GetSample(), &library.nullAnalysis);
}

TEST_F(LibraryTest, ReleasesNeverDeleteTheNullObjects) {
  Library& library = Hold();
  for (const Vantor::Object* null : {static_cast<const Vantor::Object*>(&library.nullAnalysis),
                                     static_cast<const Vantor::Object*>(&library.nullPlayer)}) {
    {
      // Takes the count from 0 to 1 and back. A heap object would be deleted at that point, but
      // these are members of the library.
      Vantor::Reference<const Vantor::Object> held(*null);
      EXPECT_FALSE(null->IsOnHeap());
    }
    EXPECT_EQ(null->GetRetainCount(), 0u);
    EXPECT_FALSE(null->IsOnHeap()) << "a release at zero left it alone";
  }
  EXPECT_TRUE(library.nullAnalysis.IsA<Analysis>());
}

// Runs in a child process, since the kept library would change what later tests in this one see.
// The player is gone before the library is acquired and released, so only the creation itself can
// have kept it. Exit code 1 means that creating made no library, 2 that the release ended it and 0
// that it stayed.
TEST_F(LibraryTest, CreatingBeforeAnyAcquisitionKeepsTheLibraryForTheRestOfTheProcess) {
  EXPECT_EXIT(
      {
        {
          Vantor::Reference<Player> player(Player::Create(Properties()));
          if (GetCachePath().Empty()) std::_Exit(1);
        }
        Vantor::Reference<Vantor::Object> held(AquireLibrary());
        held = Vantor::Reference<Vantor::Object>();
        std::_Exit(GetCachePath().Empty() ? 2 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Chrona::Testing
