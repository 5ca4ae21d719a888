#include "audio/dsp/Library.h"

#include "audio/dsp/tests/SampleTesting.h"

#include "framework/core/file/FileSystem.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace DSP {
namespace {

using namespace Testing;

/// Loaders that count their calls and note what they were given.
struct Spy {
  static inline std::atomic<unsigned int> calls{0};
  static inline std::uint64_t remaining = 0;
  static inline std::uint64_t position = 0;

  static void Note(Sample::InStream& stream) {
    ++calls;
    remaining = stream.remaining;
    position = stream.file->GetPosition();
  }
  static bool Refuse(Sample::InStream& stream, Sample&) {
    Note(stream);
    return false;
  }
  /// Fills three frames of 0.5 at 8000 Hz.
  static bool Fill(Sample::InStream& stream, Sample& sample) {
    Note(stream);
    sample.SetRate(8000.0f);
    if (!sample.Allocate(1, 3)) return false;
    for (unsigned int i = 0; i < 3; ++i) sample.GetPlane(0)[i] = 0.5f;
    return true;
  }
  static bool ClaimWithoutFilling(Sample::InStream& stream, Sample&) {
    Note(stream);
    return true;
  }
  static bool Throw(Sample::InStream& stream, Sample&) {
    Note(stream);
    throw Sample::Failure{"spy"};
  }
};

class Library : public SampleTest {
 protected:
  void SetUp() override {
    SampleTest::SetUp();
    Spy::calls = 0;
    Sample::RegisterFormat(L"mp3", &Spy::Refuse);
  }

  /// A stereo sine made by sox.
  void MakeWave(const std::string& name) {
    int status = 0;
    Run("sox -n -r 44100 -c 2 -b 16 '" + Native(name) + "' synth 0.2 sine 440 2>&1", &status);
    ASSERT_EQ(status, 0);
  }
  /// An MP3 encoded by lame from a sox sine; options go to lame.
  void MakeMp3(const std::string& name, const std::string& options) {
    MakeWave("source.wav");
    int status = 0;
    Run("lame --silent -b 128 -m j " + options + " '" + Native("source.wav") + "' '" + Native(name) + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
  }
  void Rename(const std::string& from, const std::string& to) {
    std::filesystem::rename(Native(from), Native(to));
  }
};

TEST_F(Library, TheNullSampleAndAFailedLoadAreSilentAtTheirOwnRates) {
  const Vantor::Reference<Sample> null = Sample::Retrieve(Vantor::WStringView());
  EXPECT_EQ(null->GetRate(), 44100.0f);
  EXPECT_EQ(null->GetChannels(), 1u);
  EXPECT_EQ(null->GetFrames(), 1u);
  EXPECT_EQ(null->GetPlane(0)[0], 0.0f);
  EXPECT_TRUE(null->GetName().Empty());
  EXPECT_FALSE(null->IsMissing());

  WriteNative(Native("noise.raw"), "this is not audio at all");
  const Vantor::Reference<Sample> failed = Retrieve("noise.raw");
  EXPECT_TRUE(IsFailedLoad(*failed));
  EXPECT_EQ(Text(failed->GetName()), Text(Path("noise.raw")));
}

TEST_F(Library, OnePathGivesOneSharedSample) {
  MakeWave("loop.wav");
  const Vantor::Reference<Sample> first = Retrieve("loop.wav");
  const Vantor::Reference<Sample> second = Retrieve("loop.wav");
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(first->GetChannels(), 2u);
}

TEST_F(Library, APathThroughParentFoldersLoadsTheFileItNames) {
  // The locators refuse names that climb with "..", so such paths used to
  // give the failed-load sample, marked missing.
  std::filesystem::create_directories(Native("loops"));
  std::filesystem::create_directories(Native("kit/sub"));
  MakeWave("loops/a.wav");
  const Vantor::Reference<Sample> plain = Retrieve("loops/a.wav");
  ASSERT_EQ(plain->GetChannels(), 2u);
  // Relative paths start from the current folder: the test's "kit" for a while.
  struct InFolder {
    explicit InFolder(const std::string& folder) {
      if (!getcwd(previous, sizeof previous) || chdir(folder.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder;
    }
    ~InFolder() { EXPECT_EQ(chdir(previous), 0); }
    char previous[PATH_MAX] = {};
  } inKit(Native("kit"));
  const struct {
    Vantor::WString path;
    bool loads;
  } cases[] = {
      {Path("kit/../loops/a.wav"), true},
      {Path("kit/sub/../../loops/./a.wav"), true},
      {Vantor::WString(L"../loops/a.wav"), true},
      {Vantor::WString(L"sub/../../loops/a.wav"), true},
      {Path("kit/../loops/missing.wav"), false},
      {Vantor::WString(L"/../../../../../../../../../../../../../../../../x.wav"), false},
  };
  for (const auto& c : cases) {
    const Vantor::Reference<Sample> sample = Sample::Retrieve(c.path);
    if (c.loads)
      EXPECT_EQ(sample.Get(), plain.Get()) << Text(c.path) << ": one file, one sample";
    else
      EXPECT_TRUE(sample->IsMissing() && IsFailedLoad(*sample)) << Text(c.path);
  }
}

TEST_F(Library, GetFormatsListsEveryExtensionSortedIgnoringCase) {
  // A library of its own, without what other tests registered.
  LibraryEnvironment::LetGo();
  LibraryEnvironment::Hold();
  for (const wchar_t* extension : {L"mp3", L"rex", L"rx2"}) Sample::RegisterFormat(extension, &Spy::Refuse);
  std::vector<std::wstring> formats;
  for (const Vantor::WString& format : Sample::GetFormats()) formats.push_back(Text(format));
  EXPECT_EQ(formats, (std::vector<std::wstring>{L"aif", L"aiff", L"flac", L"mp3", L"rex", L"rx2", L"wav"}));
}

TEST_F(Library, RegisteringAnExtensionInAnotherCaseReplacesItsLoader) {
  const unsigned int count = Sample::GetFormats().GetSize();
  Sample::RegisterFormat(L"XYZ", &Spy::Refuse);
  Sample::RegisterFormat(L"xyz", &Spy::Fill);
  EXPECT_EQ(Sample::GetFormats().GetSize(), count + 1);
  WriteNative(Native("a.Xyz"), "unknown content");
  const Vantor::Reference<Sample> sample = Retrieve("a.Xyz");
  EXPECT_EQ(sample->GetRate(), 8000.0f);
  EXPECT_EQ(Plane(*sample, 0), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST_F(Library, ContentDecidesBeforeTheExtension) {
  MakeWave("wave.wav");
  Rename("wave.wav", "wave.mp3");
  const Vantor::Reference<Sample> sample = Retrieve("wave.mp3");
  EXPECT_EQ(Spy::calls, 0u);
  EXPECT_EQ(sample->GetChannels(), 2u);
  EXPECT_EQ(sample->GetRate(), 44100.0f);
}

TEST_F(Library, AnMp3FrameHeaderReachesTheMp3LoaderWhateverTheName) {
  MakeMp3("plain.mp3", "");
  const std::string head = Run("xxd -p -l4 '" + Native("plain.mp3") + "'");
  EXPECT_TRUE(head == "fffb9044\n" || head == "fffb9064\n") << head;
  Rename("plain.mp3", "disguised.wav");
  EXPECT_TRUE(IsFailedLoad(*Retrieve("disguised.wav")));
  EXPECT_EQ(Spy::calls, 1u);
  EXPECT_EQ(Spy::position, 0u);
  EXPECT_EQ(Spy::remaining, std::filesystem::file_size(Native("disguised.wav")));
}

TEST_F(Library, AnId3TaggedMp3IsReadOnlyThroughItsExtension) {
  MakeMp3("tagged.mp3", "--add-id3v2 --tt Loop");
  ASSERT_EQ(Run("xxd -p -l3 '" + Native("tagged.mp3") + "'"), "494433\n");
  std::filesystem::copy_file(Native("tagged.mp3"), Native("tagged.wav"));
  Retrieve("tagged.mp3");
  EXPECT_EQ(Spy::calls, 1u);
  EXPECT_TRUE(IsFailedLoad(*Retrieve("tagged.wav")));
  EXPECT_EQ(Spy::calls, 1u);
}

TEST_F(Library, FourBytesOrFewerAskNoLoader) {
  for (const char* bytes : {"", "a", "abcd"}) {
    const std::string name = std::string("short") + std::to_string(std::strlen(bytes)) + ".mp3";
    WriteNative(Native(name), bytes);
    EXPECT_TRUE(IsFailedLoad(*Retrieve(name))) << name;
  }
  EXPECT_EQ(Spy::calls, 0u);
}

TEST_F(Library, FlacIsListedButNeverRead) {
  Sample::RegisterFormat(L"flac", &Spy::Fill);
  WriteNative(Native("sample.flac"), std::string("fLaC") + std::string(100, '\0'));
  EXPECT_TRUE(IsFailedLoad(*Retrieve("sample.flac")));
  EXPECT_EQ(Spy::calls, 0u);
  Sample::RegisterFormat(L"flac", &Spy::Refuse);
}

TEST_F(Library, ALoaderThatFailsOrFillsNothingLeavesTheFailedLoadSample) {
  for (Sample::Loader loader : {&Spy::Refuse, &Spy::Throw, &Spy::ClaimWithoutFilling}) {
    Sample::RegisterFormat(L"spy", loader);
    const std::string name = "file" + std::to_string(Spy::calls) + ".spy";
    WriteNative(Native(name), "unknown content");
    EXPECT_TRUE(IsFailedLoad(*Retrieve(name))) << name;
  }
  EXPECT_EQ(Spy::calls, 3u);
}

TEST_F(Library, TheLibraryEndsWithItsLastReferenceAndIsBuiltAgainOnTheNextAquire) {
  Sample::RegisterFormat(L"gone", &Spy::Fill);
  LibraryEnvironment::LetGo();
  {
    // The null sample's token goes with it: left in the pool, it pointed at
    // the ended sample.
    const Vantor::File::FileSystem::Lock lock(LibraryEnvironment::GetPool().GetFileSystem());
    EXPECT_EQ(LibraryEnvironment::GetPool().Query(lock, Vantor::Detail::TypeIndexOf<Sample>(), Vantor::WStringView()),
              nullptr);
  }
  EXPECT_EQ(Sample::GetFormats().GetSize(), 0u);
  EXPECT_EQ(Vantor::Detail::NullInstance<Sample>::instance, nullptr);
  // Without a library a path still gives a silent sample, never an empty reference.
  EXPECT_TRUE(IsFailedLoad(*Sample::Retrieve(L"anything.wav")));
  LibraryEnvironment::Hold();
  std::vector<std::wstring> formats;
  for (const Vantor::WString& format : Sample::GetFormats()) formats.push_back(Text(format));
  EXPECT_EQ(formats, (std::vector<std::wstring>{L"aif", L"aiff", L"flac", L"wav"}));
  EXPECT_EQ(Sample::Retrieve(Vantor::WStringView())->GetRate(), 44100.0f);
  EXPECT_EQ(Sample::Retrieve(Vantor::WStringView()).Get(), Vantor::Detail::NullInstance<Sample>::instance);
}

// The extension table used to be written without a lock while import
// workers looked extensions up in it, and a registration that grew the table
// freed the array a lookup was walking.
TEST_F(Library, FormatsRegisteredWhileWorkersLoadAreLookedUpWhole) {
  Sample::RegisterFormat(L"zz", &Spy::Fill);
  std::atomic<bool> done{false};
  std::atomic<unsigned int> loads{0};
  std::atomic<unsigned int> misses{0};
  std::vector<std::thread> workers;
  for (unsigned int w = 0; w < 3; ++w)
    workers.emplace_back([&] {
      while (!done) {
        // Unknown content: the loading constructor looks its extension up,
        // while every registration moves "zz" one place along the table.
        if (LoadBytes("unknown content", L"file.zz")->GetRate() != 8000.0f) ++misses;
        ++loads;
      }
    });
  const unsigned int before = Sample::GetFormats().GetSize();
  for (unsigned int i = 0; i < 3000; ++i) Sample::RegisterFormat(Wide("ext" + std::to_string(i)), &Spy::Refuse);
  done = true;
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(Sample::GetFormats().GetSize(), before + 3000);
  EXPECT_GT(loads, 0u);
  EXPECT_EQ(misses, 0u) << "of " << loads << " loads";
}

// Retrieve used to hand out the token's object as a bare pointer after
// leaving the pool's lock: a Flush on another thread could free it first.
TEST_F(Library, ASampleRetrievedWhileAnotherThreadFlushesIsAlive) {
  MakeWave("shared.wav");
  std::atomic<bool> done{false};
  std::thread flusher([&] {
    while (!done) {
      const Vantor::File::FileSystem::Lock lock(LibraryEnvironment::GetPool().GetFileSystem());
      LibraryEnvironment::GetPool().Flush(lock);
    }
  });
  for (unsigned int i = 0; i < 1000; ++i) EXPECT_EQ(Retrieve("shared.wav")->GetChannels(), 2u);
  done = true;
  flusher.join();
}

// AquireLibrary used to build the library without a lock, so two first
// calls could build it twice, or one could hand out a library another was ending.
TEST_F(Library, ThreadsAquiringAndReleasingTheLibraryShareOne) {
  LibraryEnvironment::LetGo();
  std::vector<std::thread> threads;
  std::atomic<unsigned int> wrongRates{0};
  for (unsigned int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (unsigned int i = 0; i < 200; ++i) {
        const Vantor::Reference<Vantor::Object> library = AquireLibrary(LibraryEnvironment::GetPool(), &Sample::Create);
        if (Sample::Retrieve(Vantor::WStringView())->GetRate() != 44100.0f) ++wrongRates;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrongRates, 0u);
  LibraryEnvironment::Hold();
}

}  // namespace
}  // namespace DSP
