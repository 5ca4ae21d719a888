/*
 * Builds small source trees on disk, runs the batch import over them and checks the presets, wavs,
 * message and progress that come out, for loop suites described in data.xml and for folders of REX
 * files. Most tests call RunBatchImport on their own thread through Import; the last group starts
 * the same work as a thread pool job and ticks the shell until the completion arrives. Log
 * routines are plain functions, so they hand progress, lines and cancel requests to the tests
 * through namespace globals, which have to be set before the routine is installed. The REX tests
 * pick their decoder library through an environment variable that lasts from SetUp to TearDown.
 */
#include "product/engine/tests/EngineTesting.h"

#include "audio/network/Log.h"
#include "framework/core/Constants.h"
#include "framework/core/Conversions.h"
#include "framework/core/file/Log.h"
#include "instrument/engine/SampleLoaders.h"
#include "instrument/engine/Transport.h"
#include "instrument/engine/tests/rex/REXStandInFile.h"
#include "product/engine/BatchImport.h"
#include "product/engine/LoopSuite.h"
#include "product/engine/tests/ShellBeside.h"
#include "shell/tests/ShellTesting.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <limits>
#include <memory>

namespace Kerf::Testing {
namespace {

namespace fs = std::filesystem;

/// The files below folder, relative and sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> files;
  // The directory iterator throws on a missing folder. The empty list lets a test expect that
  // nothing was written without knowing whether the import got as far as making the output folder.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  // Directory order is unspecified. Sorting is by byte, so expected lists put LOOP before Sub
  // before x, and "x 01.kf" before "x.kf", as a space sorts below a dot.
  std::sort(files.begin(), files.end());
  return files;
}

// Source and output lie in the test's own folder, with output below Out/. The run flag belongs to
// the fixture so that a test can clear it before an import or from a log routine while one runs.
class BatchImportTest : public EngineTest {
 protected:
  struct Result {
    bool done = false;
    std::string message;
    float progress = 0.0f;
  };

  // Takes the source without its trailing slash. The import writes progress straight into the
  // result, so the figure stays readable after a failed or cancelled run too.
  Result Import(BatchImport kind, const std::string& source, bool embed = false) {
    Result result;
    Vantor::WString message;
    result.done = RunBatchImport(kind, *pool, Path(source + "/"), Path("Out/"), embed, running, result.progress,
                                 message);
    // The length is counted in wide characters, which fits texts that convert to one byte each, as
    // the ASCII messages compared here do. The converted temporary lives until the end of this
    // statement, long enough for the copy.
    result.message = std::string(Vantor::ToCString(message.GetView()).GetView().GetData(), message.GetSize());
    return result;
  }
  void Write(const std::string& name, const std::string& bytes) {
    // Names may hold folders, as A/Sub/y.RX2 does, so these are made before the file is written.
    fs::create_directories(fs::path(Native(name)).parent_path());
    WriteNative(Native(name), bytes);
  }

  // Left alone, it lets an import run to its end; once cleared, the import stops before its next
  // loop or file with the message "Cancelled".
  BatchImporter::RunFlag running;
};

// --- loop suites ---------------------------------------------------------------

/// A loop with four positions and four steps of 96 ticks.
std::string Loop(const std::string& name, const std::vector<int>& positions, const std::string& tempo = "42F00000",
                 const std::string& steps = "") {
  // STOP names the last frame, not the count: 44099 ends the one second of 44100 frames that
  // Library writes for each audio folder.
  std::string loop = "<LOOP NAME=\"" + name + "\" START=\"0\" STOP=\"44099\">";
  for (const int position : positions) loop += "<SLICE BEGIN=\"" + std::to_string(position) + "\"/>";
  loop += "<SLICESEQ TEMPO=\"" + tempo + "\" TICKSPERQUARTER=\"96\">";
  // Without steps of the caller's own, step i plays slice i from tick 96 * i to 96 * i + 95, the
  // end included: step 1 covers 96 to 191, and the four together 384 ticks. This count doesn't
  // follow the number of positions.
  if (steps.empty())
    for (int i = 0; i < 4; ++i)
      loop += "<SLICESEQSTEP SLICEINDEX=\"" + std::to_string(i) + "\" BEGIN=\"" + std::to_string(96 * i) +
              "\" END=\"" + std::to_string(96 * i + 95) + "\"/>";
  else
    loop += steps;
  return loop + "</SLICESEQ></LOOP>";
}

class LoopSuiteImport : public BatchImportTest {
 protected:
  // Has xmllint check the description first, so that a slip in the markup built by the test shows
  // up as such and not as an import error. A failed ASSERT returns from this helper only; the
  // calling test goes on.
  void Library(const std::string& loops, const std::vector<std::string>& audio = {"Funk1"}) {
    Write("Lib/data.xml", "<?xml version=\"1.0\"?>\n<LOOPSUITE>" + loops + "</LOOPSUITE>\n");
    int status = 0;
    const std::string out = Run("xmllint --noout " + Native("Lib/data.xml"), &status);
    ASSERT_EQ(status, 0) << out;
    for (const std::string& folder : audio) {
      fs::create_directories(Native("Lib/" + folder));
      // The audio folder carries the loop's NAME, and the sound inside it is a file called Audio
      // without an extension.
      Bursts("Lib/" + folder + "/Audio", {0.0}, 1.0);
    }
  }
  void Reopen(const std::string& preset) {
    ASSERT_TRUE(fs::exists(Native(preset))) << preset;
    ASSERT_TRUE(engine.Open(Path(preset)));
  }
  // One shift per slice in slice order, so the list lines up with Starts.
  std::vector<std::int32_t> Shifts() const {
    std::vector<std::int32_t> shifts;
    for (const auto& entry : engine.GetSlices().slices) shifts.push_back(entry.value.shift);
    return shifts;
  }
};

TEST_F(LoopSuiteImport, EachLoopBecomesAPresetWithOneSlicePerStep) {
  Library(Loop("Funk1", {0, 11025, 22050, 33075}));
  const Result result = Import(kImportLoopSuite, "Lib");
  EXPECT_TRUE(result.done) << result.message;
  EXPECT_EQ(result.message, "");
  EXPECT_FLOAT_EQ(result.progress, 1.0f);
  // The source folder's name is repeated below the output: Lib goes to Out/Lib, and each loop gets
  // a preset called after its NAME.
  Reopen("Out/Lib/Funk1.kf");
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 11025, 22050, 33075}));
  // Four steps of 96 ticks at 96 ticks per quarter are 384 / 96 = 4 beats.
  EXPECT_DOUBLE_EQ(engine.GetNumBeats(), 4.0);
  EXPECT_FLOAT_EQ(ReadValue<float>(engine.GetPropertySet(), Plexa::Engine::Transport::kTransportTempoKey, 0.0f), 2.0f);
  // Four equal steps over 44100 frames begin every 11025 frames, just where the positions are, so
  // nothing needs shifting.
  EXPECT_EQ(Shifts(), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST_F(LoopSuiteImport, AnEmbeddingPresetReopensWithoutTheLibrarysAudio) {
  Library(Loop("Funk1", {0, 11025, 22050, 33075}));
  ASSERT_TRUE(Import(kImportLoopSuite, "Lib", true).done);
  // With the library gone, the preset is the only place left for the audio. If the folder stayed,
  // a preset holding a mere reference to the file would pass as well.
  fs::remove_all(Native("Lib"));
  Reopen("Out/Lib/Funk1.kf");
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 11025, 22050, 33075}));
  EXPECT_EQ(engine.GetSample().GetFrames(), 44100u) << "the audio comes from the preset";
}

TEST_F(LoopSuiteImport, ASlicePointOffItsStepIsShiftedOntoIt) {
  Library(Loop("Funk1", {0, 11000, 22050, 33075}));
  ASSERT_TRUE(Import(kImportLoopSuite, "Lib").done);
  Reopen("Out/Lib/Funk1.kf");
  // The second step begins at tick 96 of 384, which is frame 11025 of 44100. The slice point is at
  // 11000, so it is moved 25 frames later; its start stays as the suite gave it.
  EXPECT_EQ(Shifts(), (std::vector<std::int32_t>{0, 25, 0, 0}));
}

TEST_F(LoopSuiteImport, AFolderWithAFolderPartIsSavedInANewSubFolder) {
  // Only the output root used to be made, so the save failed unnoticed.
  Library(Loop("Kits/Funk", {0, 11025, 22050, 33075}), {"Kits/Funk"});
  const Result result = Import(kImportLoopSuite, "Lib");
  EXPECT_TRUE(result.done) << result.message;
  // The NAME Kits/Funk is used twice, as the audio folder below Lib and as the preset's path below
  // Out/Lib, so the folder Kits must exist before the preset is saved.
  EXPECT_TRUE(fs::exists(Native("Out/Lib/Kits/Funk.kf")));
}

TEST_F(LoopSuiteImport, EveryFaultOfTheDescriptionEndsTheImportWithItsMessage) {
  const std::vector<int> four = {0, 11025, 22050, 33075};
  // The third step names slice 4 where the four positions end at index 3; three steps are also too
  // few for four positions.
  const std::string threeSteps = "<SLICESEQSTEP SLICEINDEX=\"0\" BEGIN=\"0\" END=\"95\"/>"
                                 "<SLICESEQSTEP SLICEINDEX=\"1\" BEGIN=\"96\" END=\"191\"/>"
                                 "<SLICESEQSTEP SLICEINDEX=\"4\" BEGIN=\"192\" END=\"287\"/>";
  // The first six cases go from the outside in: root tag, audio, positions, sequence, ticks per
  // quarter, steps. Each of them keeps what the earlier checks need, so the message shows which
  // check ended the import. "ppq 0", for example, has a position and a sequence, and lacks only
  // TICKSPERQUARTER.
  const struct {
    const char* name;
    std::string suite;
    const char* message;
  } cases[] = {
      {"no loop suite", "<OTHER/>", "Missing LOOPSUITE tag"},
      {"no audio", "<LOOPSUITE>" + Loop("Gone", four) + "</LOOPSUITE>", "Parse Error ('!sampleref->missing')"},
      {"no position", "<LOOPSUITE><LOOP NAME=\"Funk1\" STOP=\"44099\"><SLICESEQ TICKSPERQUARTER=\"96\"/></LOOP></LOOPSUITE>",
       "Parse Error ('positions')"},
      {"no sequence", "<LOOPSUITE><LOOP NAME=\"Funk1\" STOP=\"44099\"><SLICE BEGIN=\"0\"/></LOOP></LOOPSUITE>",
       "Parse Error ('psequence')"},
      {"ppq 0", "<LOOPSUITE><LOOP NAME=\"Funk1\" STOP=\"44099\"><SLICE BEGIN=\"0\"/><SLICESEQ/></LOOP></LOOPSUITE>",
       "Parse Error ('ppq')"},
      {"a step out of range", "<LOOPSUITE>" + Loop("Funk1", four, "42F00000", threeSteps) + "</LOOPSUITE>",
       "Parse Error ('nstep == positions.GetSize()')"},
      {"no ticks", "<LOOPSUITE>" + Loop("Funk1", {0}, "42F0", "<SLICESEQSTEP BEGIN=\"1\" END=\"0\"/>") + "</LOOPSUITE>",
       "Parse Error ('nbeats')"},
      {"a folder above the library", "<LOOPSUITE>" + Loop("../x", four) + "</LOOPSUITE>", "Parse Error ('folder')"},
      {"an absolute folder", "<LOOPSUITE>" + Loop("/x", four) + "</LOOPSUITE>", "Parse Error ('folder')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both trees go before each case, so no file of an earlier case can decide a later one.
    fs::remove_all(Native("Lib"));
    fs::remove_all(Native("Out"));
    // Written directly because Library wraps the loops in a LOOPSUITE root, which the first case
    // must not have.
    Write("Lib/data.xml", c.suite);
    fs::create_directories(Native("Lib/Funk1"));
    Bursts("Lib/Funk1/Audio", {0.0, 0.25, 0.5, 0.75}, 1.0);
    const Result result = Import(kImportLoopSuite, "Lib");
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, c.message);
    EXPECT_FALSE(fs::exists(Native("x.kf")));
  }
}

TEST_F(LoopSuiteImport, ACancelledImportStopsBeforeTheNextLoop) {
  // The run flag used to be ignored, so an abort ran the whole library.
  Library(Loop("Funk1", {0, 11025, 22050, 33075}) + Loop("Funk2", {0, 11025, 22050, 33075}), {"Funk1", "Funk2"});
  // Cleared before the start, so not even the first loop may be converted.
  running.Clear();
  const Result result = Import(kImportLoopSuite, "Lib");
  EXPECT_FALSE(result.done);
  EXPECT_EQ(result.message, "Cancelled");
  EXPECT_TRUE(Listing(Native("Out")).empty());
}

TEST(LoopSuiteShift, APositionIsShiftedOntoItsTickWithinTheRangeOfAShift) {
  // A start tick far past a one-tick sequence used to overflow the cast to a word.
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  // The shift is the frame of the step's first tick less the slice's frame: 96 of 384 ticks over
  // 44100 frames is 11025, less 11000 leaves 25. One tick of eight over four frames is 0.5, which
  // rounds to the even 0. Beyond 32 bits the result stops at the limit: 4000000000 * 44100 gives
  // the greatest value, 0 - 4000000000 the least.
  const struct {
    const char* name;
    LoopSuite::Position position;
    std::uint32_t totalTicks;
    std::int32_t frames;
    std::int32_t shift;
  } cases[] = {
      {"on its tick", {11025, 96, 191}, 384, 44100, 0},
      {"before its tick", {11000, 96, 191}, 384, 44100, 25},
      {"a tie goes to even", {0, 1, 1}, 8, 4, 0},
      {"a large tick of one tick", {0, 4000000000u, 4000000000u}, 1, 44100, kMost},
      {"a large frame", {4000000000u, 0, 0}, 1, 1, std::numeric_limits<std::int32_t>::min()},
      {"an empty loop", {0, 1, 1}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoopSuite::GetShift(c.position, c.totalTicks, c.frames), c.shift);
  }
}

// --- REX trees -----------------------------------------------------------------

/// The import's progress at each REX line the network logs, and the lines.
float* gProgress = nullptr;
// Filled on whichever thread runs the import and not locked, so a test clears it before the import
// starts and reads it once the import has ended.
std::vector<std::pair<std::string, float>> gLogged;
// gProgress must point to a live float before this is installed, as a REX line reads through it.
void LogWithProgress(Vantor::Key32, Vantor::Debug::LogType, Vantor::CStringView text) {
  std::string line(text.GetData(), text.GetSize());
  // Searching backwards from index 0 can match only at the start of the line, so this is a prefix
  // test; other lines of the network's log are dropped.
  if (line.rfind("REX", 0) == 0) gLogged.emplace_back(std::move(line), *gProgress);
}

/// Cleared at the first REX line logged.
BatchImporter::RunFlag* gCancelAtFirstLine = nullptr;
// Lines before the first REX line find the list empty and leave the flag alone. Later ones clear
// it again, which changes nothing.
void CancelAtFirstREXLine(Vantor::Key32 key, Vantor::Debug::LogType type, Vantor::CStringView text) {
  LogWithProgress(key, type, text);
  if (!gLogged.empty()) gCancelAtFirstLine->Clear();
}

// Each test gets four convertible files and three that must be passed over, all with the same
// contents, so that only the name can tell them apart.
class REXImport : public BatchImportTest {
 protected:
  /// Imports "A" with no REX library to load, the network's log going to
  /// output; gLogged gets the REX lines with the progress at each.
  bool ImportWithoutLibrary(Vantor::Debug::OutputRoutine output, float& progress, Vantor::WString& message) {
    // The last argument makes setenv replace the path that SetUp stored.
    setenv("KERF_REX_LIBRARY", Native("none.so").c_str(), 1);
    gProgress = &progress;
    gLogged.clear();
    Nodal::Core::log.SetOutput(output);
    const bool done = RunBatchImport(kImportREX, *pool, Path("A/"), Path("Out/"), false, running, progress, message);
    // Put back before returning, because progress belongs to the caller: a routine left installed
    // would later read through a pointer to a variable that is gone.
    Nodal::Core::log.SetOutput(&Vantor::Debug::Namespace::Discard);
    return done;
  }
  void SetUp() override {
    BatchImportTest::SetUp();
    setenv("KERF_REX_LIBRARY", REX_STAND_IN, 1);
    // As the product does when the framework asks it for its engine.
    DSP::Sample::RegisterFormat(Plexa::kREX, &Plexa::Engine::LoadREX);
    DSP::Sample::RegisterFormat(Plexa::kRX2, &Plexa::Engine::LoadREX);
    // The suffixes differ in case to show that it doesn't matter. x.rex and x.rx2 share a stem, so
    // their outputs compete for one name.
    for (const char* name : {"A/Sub/y.RX2", "A/LOOP.REX", "A/x.rex", "A/x.rx2"})
      Write(name, Plexa::Testing::StandInREXLoop(2));
    // A suffix after .rex, a name without a suffix and a hidden file: none of these may be
    // converted or counted.
    for (const char* name : {"A/x.rex.bak", "A/rex", "A/.hidden.rex"}) Write(name, Plexa::Testing::StandInREXLoop(2));
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the path would otherwise carry over into
    // later tests.
    unsetenv("KERF_REX_LIBRARY");
    BatchImportTest::TearDown();
  }
};

TEST_F(REXImport, EveryREXFileBecomesAPresetBesideItsWav) {
  // x.rex and x.rx2 used to write the same x.kf, the second overwriting the first.
  const Result result = Import(kImportREX, "A");
  EXPECT_TRUE(result.done) << result.message;
  EXPECT_FLOAT_EQ(result.progress, 1.0f);
  // Of the two files with the stem x, the second gets " 01" in both its preset and its wav, which
  // keeps each pair together. The folder Sub is kept below the output.
  EXPECT_EQ(Listing(Native("Out")), (std::vector<std::string>{"A/LOOP.kf", "A/LOOP.wav", "A/Sub/y.kf", "A/Sub/y.wav",
                                                               "A/x 01.kf", "A/x 01.wav", "A/x.kf", "A/x.wav"}));
  int status = 0;
  // Reads the wav's bytes without the project's own loader, so an error shared by writer and
  // reader can't hide. With the fmt chunk first, the format tag is at byte 20 and the bits per
  // sample at 34. The acid chunk is searched for; its beat count comes 12 bytes after the 8 bytes
  // of id and size, hence i + 20.
  const std::string beats = Run(std::string(kPython) + " -c \"import struct\n"
                                "d = open('" + Native("Out/A/x.wav") + "', 'rb').read()\n"
                                "i = d.index(b'acid')\n"
                                "print(struct.unpack('<HHI', d[20:28])[0], struct.unpack('<H', d[34:36])[0], "
                                "struct.unpack('<I', d[i + 20:i + 24])[0])\"",
                                &status);
  EXPECT_EQ(beats, "1 24 4\n") << "PCM, 24 bits, the REX file's four beats";
  ASSERT_TRUE(engine.Open(Path("Out/A/x.kf")));
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 44100, 88200, 132300})) << "REX positions doubled";
  // Masks the tail flag alone, so other flags of a slice don't matter here.
  for (const auto& entry : engine.GetSlices().slices) EXPECT_EQ(entry.value.flags & Engine::Slice::kTail, 0u);
}

TEST_F(REXImport, EmbeddingLeavesOnlyThePresets) {
  ASSERT_TRUE(Import(kImportREX, "A", true).done);
  // The audio is inside each preset, so no wav is written, while the numbering of the shared stem
  // stays the same.
  EXPECT_EQ(Listing(Native("Out")), (std::vector<std::string>{"A/LOOP.kf", "A/Sub/y.kf", "A/x 01.kf", "A/x.kf"}));
}

TEST_F(REXImport, WithoutTheLibraryEveryFileFailsAndNothingIsWritten) {
  // Failed files used to go unreported: the import said it had succeeded.
  setenv("KERF_REX_LIBRARY", Native("none.so").c_str(), 1);
  const Result result = Import(kImportREX, "A");
  EXPECT_FALSE(result.done);
  // Both figures count convertible files only; the three passed over appear in neither.
  EXPECT_EQ(result.message, "4 of 4 files failed");
  EXPECT_TRUE(Listing(Native("Out")).empty());
}

TEST_F(REXImport, WithoutTheLibraryEachFileLogsTheLoadersErrorAndTheProgressMovesPerFile) {
  float progress = 0.0f;
  Vantor::WString message;
  EXPECT_FALSE(ImportWithoutLibrary(&LogWithProgress, progress, message));
  std::vector<std::pair<std::string, float>> expected;
  // The file in Sub is converted first and moves the progress by 0.4, the three files beside it by
  // 0.2 each, which ends at 1. The pairs are compared exactly, so a change in how the import adds
  // up its floats can fail this test.
  for (const float before : {0.0f, 0.4f, 0.6f, 0.8f}) expected.emplace_back("REX error DLLNotInitialized", before);
  EXPECT_EQ(gLogged, expected);
  EXPECT_FLOAT_EQ(progress, 1.0f);
}

// The run flag used to be read never: a cancelled import went through every file.
TEST_F(REXImport, ACancelDuringAFileEndsTheImportBeforeTheNext) {
  // Set before the import because the log routine clears through this pointer; it is the same flag
  // that ImportWithoutLibrary passes on.
  gCancelAtFirstLine = &running;
  float progress = 0.0f;
  Vantor::WString message;
  EXPECT_FALSE(ImportWithoutLibrary(&CancelAtFirstREXLine, progress, message));
  EXPECT_EQ(Text(message.GetView()), L"Cancelled");
  // A failing file logs one REX line, so the number of lines is the number of files tried.
  EXPECT_EQ(gLogged.size(), 1u) << "no file after the one that was loading";
}

TEST_F(REXImport, ACancelledImportWritesNothingMore) {
  running.Clear();
  const Result result = Import(kImportREX, "A");
  EXPECT_FALSE(result.done);
  // A cancelled import says so, and doesn't report the files it never reached as failed.
  EXPECT_EQ(result.message, "Cancelled");
  EXPECT_TRUE(Listing(Native("Out")).empty());
}

TEST_F(REXImport, EachFileIsLoggedByNameToTheFileLogBeforeItLoads) {
  // The lambda below has to become a plain function pointer and so can't capture; static storage
  // is what it can still reach. It is cleared because it outlives a repeated run of the test.
  static std::vector<std::string> logged;
  logged.clear();
  Vantor::File::log.SetOutput([](Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
    if (type == Vantor::Debug::kLogTrace) logged.emplace_back(text.GetData(), text.GetSize());
  });
  const Result result = Import(kImportREX, "A");
  Vantor::File::log.SetOutput(&Vantor::Debug::Namespace::Discard);
  EXPECT_TRUE(result.done) << result.message;
  // Lists all seven files, the three to be passed over included: if one of those were logged it
  // would stay in names and fail the comparison, while unrelated trace lines are filtered out.
  const std::vector<std::string> written = {"y.RX2", "LOOP.REX", "x.rex", "x.rx2", "x.rex.bak", "rex", ".hidden.rex"};
  std::vector<std::string> names;
  for (const std::string& line : logged)
    if (std::find(written.begin(), written.end(), line) != written.end()) names.push_back(line);
  EXPECT_EQ(names, (std::vector<std::string>{"y.RX2", "LOOP.REX", "x.rex", "x.rx2"})) << "in the order they are converted";
}

/// A stand-in REX file of one beat at 120 bpm in one slice.
std::string ShortREXFile() { return Plexa::Testing::StandInREXFile(2, 120000, 15360, {0}); }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The
// conditions are nested because a preprocessor without __has_feature can't parse the call, even
// behind a defined() in the same line.
#define KERF_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KERF_TEST_ASAN)
extern "C" void __sanitizer_purge_allocator();
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
constexpr bool kSanitized = true;
void PurgeFreedMemory() { __sanitizer_purge_allocator(); }
std::size_t GetLiveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
constexpr bool kSanitized = false;
// Hands glibc's free pages back to the system; otherwise memory already freed would still count as
// resident.
void PurgeFreedMemory() { malloc_trim(0); }
std::size_t GetLiveHeapBytes() { return 0; }
#endif

/// What the process holds once freed memory has gone back to the system (the
/// sanitizer's quarantine keeps freed blocks resident until purged).
struct Footprint {
  std::size_t resident = 0;
  /// Live heap bytes, under the sanitizer only.
  std::size_t live = 0;

  // Purges first, then measures. The first two numbers in statm are the total and the resident
  // size in pages, so the second times the page size gives bytes: 1000 pages of 4096 are 4096000.
  static Footprint Now() {
    PurgeFreedMemory();
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, pages = 0;
    statm >> size >> pages;
    return {pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), GetLiveHeapBytes()};
  }
};

TEST_F(REXImport, ResidentMemoryAfterTwoHundredFilesIsNoHigherThanAfterTen) {
  // Each file's samples and processors are released before the next: a tree of any size needs one file's memory.
  // As in the product, the import flushes the pool the samples live in.
  Vantor::File::ResourcePool& samplePool = DSP::Testing::LibraryEnvironment::GetPool();
  auto importFiles = [this, &samplePool](const std::string& folder, int count) {
    // Numbered names give each file its own stem, and with embedding on each leaves one preset, so
    // the listing must have exactly count entries.
    for (int i = 0; i < count; ++i) Write(folder + "/" + std::to_string(i) + ".rx2", ShortREXFile());
    float progress = 0.0f;
    Vantor::WString message;
    ASSERT_TRUE(RunBatchImport(kImportREX, samplePool, Path(folder + "/"), Path("Out/"), true, running, progress,
                               message));
    ASSERT_EQ(Listing(Native("Out/" + folder)).size(), static_cast<std::size_t>(count));
  };
  // The first ten files also pay for what is allocated once, so the second figure differs mainly
  // by what the further files leave behind.
  importFiles("Ten", 10);
  const Footprint afterTen = Footprint::Now();
  importFiles("Many", 200);
  const Footprint afterMany = Footprint::Now();
  // One file's samples (one beat of stereo floats and its rendering at twice the density) are 528 kB: kept, the
  // 190 further files would add 100 MB. The allocator's own pages vary by some 11 MB between the two figures.
  constexpr std::size_t kResidentSlack = 48u << 20;
  // The slack of 48 MiB lies well above the allocator's variation and well below the cost of
  // keeping the files' samples.
  EXPECT_LE(afterMany.resident, afterTen.resident + kResidentSlack)
      << afterTen.resident << " bytes after 10 files, " << afterMany.resident << " after 200";
  // Live bytes don't include freed pages, so the limit can be tight: 1 MiB over 190 further files
  // allows about 5.5 kB for each.
  if (kSanitized) {
    EXPECT_LE(afterMany.live, afterTen.live + (1u << 20)) << "live heap bytes";
  }
}

// --- through the shell's thread pool -------------------------------------------

/// The same REX trees imported by a job of the shell's thread pool, ticked
/// from the test's main thread.
class PooledREXImport : public REXImport {
 protected:
  void SetUp() override {
    REXImport::SetUp();
    shell = std::make_unique<ShellBeside>(Native("home/"));
  }
  void TearDown() override {
    // Undone in the reverse order: the job is let go before the shell whose pool ran it, and the
    // environment is reset last.
    job = nullptr;
    shell.reset();
    REXImport::TearDown();
  }

  void Start() {
    // The completion captures the fixture, so a test has to wait for it before it returns. The
    // call count goes up last, after the result is stored, because TickUntilEnded waits on it.
    job = StartBatchImport(kImportREX, Path("A/"), Path("Out/"), false, [this](bool result, Vantor::WStringView text) {
      ended.done = result;
      ended.message = std::string(Vantor::ToCString(text).GetView().GetData(), text.GetSize());
      endedOnMainThread = Vantor::IsMainThread();
      calls += 1;
    });
  }
  /// Ticks the main timer until the completion has come.
  bool TickUntilEnded() {
    // The completion is delivered by the shell's tick, so merely sleeping here would not bring it.
    return ORV::Testing::WaitUntil([this] {
      shell->Tick();
      return calls != 0;
    });
  }

  std::unique_ptr<ShellBeside> shell;
  Vantor::Reference<ORV::ThreadPool::Job> job;
  Result ended;
  bool endedOnMainThread = false;
  // A count rather than a flag, so that a second completion would be noticed.
  int calls = 0;
};

TEST_F(PooledREXImport, AJobConvertsTheTreeAndEndsWithItsResultOnTheMainThread) {
  Start();
  ASSERT_TRUE(TickUntilEnded());
  EXPECT_TRUE(ended.done) << ended.message;
  EXPECT_EQ(ended.message, "");
  EXPECT_TRUE(endedOnMainThread);
  EXPECT_FLOAT_EQ(job->GetProgress(), 1.0f);
  EXPECT_EQ(Listing(Native("Out")), (std::vector<std::string>{"A/LOOP.kf", "A/LOOP.wav", "A/Sub/y.kf", "A/Sub/y.wav",
                                                               "A/x 01.kf", "A/x 01.wav", "A/x.kf", "A/x.wav"}));
  // One more tick gives a repeated completion the chance to arrive before the count is checked.
  shell->Tick();
  EXPECT_EQ(calls, 1) << "one completion";
}

/// The worker holds at its first REX line until the main thread has aborted the job.
std::atomic<bool> gHeld{false};
std::atomic<bool> gAborted{false};
void HoldAtFirstREXLine(Vantor::Key32 key, Vantor::Debug::LogType type, Vantor::CStringView text) {
  LogWithProgress(key, type, text);
  // Lines before the first REX line find the list empty and pass. Another line after it may come
  // here again, but by then gAborted is set and the wait ends at once.
  if (gLogged.size() != 1) return;
  gHeld = true;
  ORV::Testing::WaitUntil([] { return gAborted.load(); });
}

TEST_F(PooledREXImport, AnAbortEndsTheJobWithinOneFile) {
  setenv("KERF_REX_LIBRARY", Native("none.so").c_str(), 1);
  // Stays at 0, as the job keeps its own progress; it only gives LogWithProgress something valid
  // to read.
  float progress = 0.0f;
  gProgress = &progress;
  gLogged.clear();
  gHeld = false;
  gAborted = false;
  Nodal::Core::log.SetOutput(&HoldAtFirstREXLine);
  Start();
  // Aborts only once the worker is inside its first file, which makes the count of one logged line
  // certain and not a matter of timing.
  const bool held = ORV::Testing::WaitUntil([] { return gHeld.load(); });
  ORV::ThreadPool::AbortJob(*job);
  // Set even if the wait above gave up, so a worker that reaches its first line late isn't held
  // for nothing.
  gAborted = true;
  const bool ended_ = TickUntilEnded();
  Nodal::Core::log.SetOutput(&Vantor::Debug::Namespace::Discard);
  // The checks wait until the log output is restored: an ASSERT returning earlier would leave the
  // routine installed with gProgress pointing to a local that is gone.
  ASSERT_TRUE(held);
  ASSERT_TRUE(ended_);
  EXPECT_FALSE(ended.done);
  EXPECT_EQ(ended.message, "Cancelled");
  EXPECT_EQ(gLogged.size(), 1u) << "no file after the one that was loading";
  EXPECT_TRUE(Listing(Native("Out")).empty());
}

}  // namespace
}  // namespace Kerf::Testing
