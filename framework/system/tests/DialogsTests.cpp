/*
 * Runs the desktop dialogs and the opener against small shell scripts installed as zenity and
 * xdg-open, so the command line sent out and the answer read back can be checked without a
 * desktop. The fixture makes a temporary folder, narrows PATH to its bin folder and steers the
 * scripts through environment variables that child processes inherit. A test installs a script,
 * sets its answer and exit status, calls the function under test and reads the recorded arguments
 * back. PATH and the variables belong to the whole process, so TearDown has to put them back
 * before the next test.
 */
#include "framework/system/Services.h"

#include "framework/core/UTF8.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vantor::System::Linux {
namespace {

/// Stands in for zenity and xdg-open: writes down its arguments, each ended
/// by a zero byte, then prints KERF_FAKE_ANSWER and exits with
/// KERF_FAKE_STATUS. KERF_FAKE_SLEEP delays the answer; KERF_FAKE_HANG makes
/// it wait for good.
constexpr char kFakeProgram[] =
    "#!/bin/sh\n"
    "printf '%s\\0' \"$@\" > \"$KERF_FAKE_RECORD\"\n"
    "[ -n \"$KERF_FAKE_HANG\" ] && exec /bin/sleep 30\n"
    "[ -n \"$KERF_FAKE_SLEEP\" ] && /bin/sleep \"$KERF_FAKE_SLEEP\"\n"
    "printf '%s' \"$KERF_FAKE_ANSWER\"\n"
    "exit \"${KERF_FAKE_STATUS:-0}\"\n";

// TearDown clears what is listed here, so that a delay or hang set by one test cannot reach the
// next. KERF_FAKE_REPLACE is not in the list; the test that sets it unsets it itself.
constexpr const char* kFakeVariables[] = {"KERF_FAKE_RECORD", "KERF_FAKE_ANSWER", "KERF_FAKE_STATUS", "KERF_FAKE_SLEEP",
                                          "KERF_FAKE_HANG"};

using Arguments = std::vector<std::string>;

std::wstring Text(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

// Encodes as UTF-8, so a wide result can be compared with, or printed as, plain bytes.
std::string Narrow(const WString& text) {
  CString bytes;
  EncodeUTF8(text.GetView(), bytes);
  return std::string(bytes.GetData(), bytes.GetSize());
}

/// A fresh App and a folder with the fake desktop programs, the only folder
/// on PATH.
class DesktopTest : public AppTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the App exists for as long as the
    // folder and the changed PATH do.
    AppTest::SetUp();
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kerf-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    std::filesystem::create_directory(mFolder + "/bin");
    const char* path = std::getenv("PATH");
    // Kept apart from the saved text, because an empty string alone could not tell an empty PATH
    // from an unset one.
    mHadPath = path != nullptr;
    if (path) mSavedPath = path;
    // A zenity or xdg-open installed on the machine can no longer be found, so deleting the script
    // is enough to test an absent program. It is also why the script calls /bin/sleep by its full
    // path.
    setenv("PATH", (mFolder + "/bin").c_str(), 1);
    setenv("KERF_FAKE_RECORD", (mFolder + "/record").c_str(), 1);
  }
  void TearDown() override {
    for (const char* variable : kFakeVariables) unsetenv(variable);
    if (mHadPath)
      setenv("PATH", mSavedPath.c_str(), 1);
    else
      unsetenv("PATH");
    std::filesystem::remove_all(mFolder);
    AppTest::TearDown();
  }

  void Install(const char* name) {
    const std::string path = mFolder + "/bin/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before anything can run it.
    std::ofstream(path) << kFakeProgram;
    chmod(path.c_str(), 0755);
  }

  /// The fake's next run prints answer and exits with status.
  static void Answer(const std::string& answer, int status = 0) {
    // Both values stay in force until the next call, so one answer can serve several runs.
    setenv("KERF_FAKE_ANSWER", answer.c_str(), 1);
    setenv("KERF_FAKE_STATUS", std::to_string(status).c_str(), 1);
  }

  /// The arguments of the fake's last run, the program's own name left out.
  Arguments Recorded() const {
    std::ifstream in(mFolder + "/record", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Arguments arguments;
    std::string::size_type start = 0;
    // Cuts at the zero bytes: "a\0b c\0" gives "a" and "b c", so spaces, quotes, newlines and
    // empty arguments survive. Without a record file the list is empty. A run without arguments
    // reads as one empty argument, because the shell's printf applies its format once even then.
    for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      arguments.push_back(bytes.substr(start, end - start));
    return arguments;
  }

  bool Ran() const { return std::filesystem::exists(mFolder + "/record"); }

  std::string mFolder;
  std::string mSavedPath;
  bool mHadPath = false;
};

// Choosers.

TEST_F(DesktopTest, OpenChooserGetsEveryTextAsOneArgumentAndAnswersThePath) {
  Install("zenity");
  Answer("/home/me/Loops/kick 01.wav\n");
  const WString types[] = {L"wav", L"AIF"};
  // The folder comes without a closing slash here, so one has to be put between it and the file
  // name.
  const WString path = GetOpenPath(L"Load \"the\" sample's file", {types, 2}, L"/home/me/Sound Files", L"kick.wav");
  EXPECT_EQ(Text(path), L"/home/me/Loops/kick 01.wav") << "one path, no trailing newline";
  // In the filter the label before the bar repeats the types as given, while the patterns after it
  // spell each letter in both cases: wav becomes *.[wW][aA][vV], which matches kick.WAV too.
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--title=Load \"the\" sample's file",
                                   "--filename=/home/me/Sound Files/kick.wav",
                                   "--file-filter=wav AIF | *.[wW][aA][vV] *.[aA][iI][fF]"}));
}

TEST_F(DesktopTest, TitlesAndPathsTravelAsUTF8) {
  Install("zenity");
  Answer("/tmp/Kl\xC3\xA4nge/\xE9\x9F\xB3.wav\n");
  // This folder already ends in a slash and the name is empty, so --filename is the folder alone,
  // with no second slash. The note U+266B must arrive as the bytes E2 99 AB, and the answer's E9
  // 9F B3 must come back as U+97F3.
  const WString path = GetOpenPath(L"Kl\u00e4nge \u266b", {}, L"/tmp/Kl\u00e4nge/", L"");
  EXPECT_EQ(Text(path), L"/tmp/Kl\u00e4nge/\u97f3.wav");
  EXPECT_EQ(Recorded(),
            (Arguments{"--file-selection", "--title=Kl\xC3\xA4nge \xE2\x99\xAB", "--filename=/tmp/Kl\xC3\xA4nge/"}))
      << "no type list allows every file, so no filter";
}

TEST_F(DesktopTest, TypesThatWouldBreakTheFilterAreLeftOut) {
  Install("zenity");
  Answer("/tmp/a.txt\n");
  // Of these five just txt is usable. In the filter a space parts the patterns and a bar parts the
  // label from them, a star would be a pattern of its own, and an empty type names no extension.
  const WString types[] = {L"txt", L"a b", L"x|y", L"*", L""};
  GetOpenPath(L"", {types, 5}, L"", L"");
  // An empty title is still passed on, while an empty folder with an empty name leaves --filename
  // out.
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--title=", "--file-filter=txt | *.[tT][xX][tT]"}));
  const WString unusable[] = {L"a b"};
  // The list holds a type that is not empty, though none that can be used, so the filter stays,
  // with an empty label and no pattern. A list of nothing but empty types drops the filter
  // instead, as the next test shows.
  GetOpenPath(L"", {unusable, 1}, L"", L"");
  EXPECT_EQ(Recorded().back(), "--file-filter= |") << "a list of unusable types still allows no file";
}

// "Where is ffmpeg?" asks with the one empty type, which used to make the
// filter " |" that showed no file at all.
TEST_F(DesktopTest, AListOfEmptyTypesAllowsEveryFile) {
  Install("zenity");
  Answer("/usr/bin/ffmpeg\n");
  const WString types[] = {L"", L""};
  EXPECT_EQ(Text(GetOpenPath(L"Where is ffmpeg?", {types, 2}, L"", L"")), L"/usr/bin/ffmpeg");
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--title=Where is ffmpeg?"}));
}

TEST_F(DesktopTest, SaveChooserAddsTheMissingExtension) {
  Install("zenity");
  struct Case {
    const char* answer;
    const wchar_t* path;
  };
  // The extension is compared without regard to case, so LOOP.WAV stays as it is, and at the very
  // end of the name, so loop.wav.bak gets .wav added.
  const Case cases[] = {
      {"/tmp/out/loop\n", L"/tmp/out/loop.wav"},
      {"/tmp/out/loop.wav\n", L"/tmp/out/loop.wav"},
      {"/tmp/out/LOOP.WAV\n", L"/tmp/out/LOOP.WAV"},
      {"/tmp/out/loop.wav.bak\n", L"/tmp/out/loop.wav.bak.wav"},
  };
  for (const Case& c : cases) {
    Answer(c.answer);
    EXPECT_EQ(Text(GetSavePath(L"Save Loop", L"wav", L"/tmp/out/", L"loop")), c.path) << c.answer;
  }
  // The script overwrites its record on each run, so these are the arguments of the last case; the
  // answers have no part in them.
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--save", "--confirm-overwrite", "--title=Save Loop",
                                   "--filename=/tmp/out/loop", "--file-filter=wav | *.[wW][aA][vV]"}));
}

TEST_F(DesktopTest, TheBareSaveChooserAnswersTheNameAsTypedAndTheQuestionAnswersItsButton) {
  Install("zenity");
  // Another extension, none at all and a third one: each comes back as typed although wav is
  // passed in.
  for (const char* typed : {"/tmp/out/loop.mp3", "/tmp/out/loop", "/tmp/out/loop.aif"}) {
    Answer(std::string(typed) + "\n");
    const std::string chosen = Narrow(ChooseSavePath(L"Save Loop", L"wav", L"/tmp/out/", L"loop.wav"));
    EXPECT_EQ(chosen, typed) << "no extension put in place";
  }
  // The wav passed in still reaches the chooser as its filter; it just has no effect on the
  // answer.
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--save", "--confirm-overwrite", "--title=Save Loop",
                                   "--filename=/tmp/out/loop.wav", "--file-filter=wav | *.[wW][aA][vV]"}));
  // The question prints nothing, so its exit status alone carries the reply: 0 agrees to replace
  // the file, 1 declines.
  Answer("", 0);
  EXPECT_TRUE(ConfirmReplace(L"Save", L"/tmp/out/take.wav"));
  // The text names the last part of the path alone, between curly quotes, whose UTF-8 bytes are E2
  // 80 9C and E2 80 9D.
  EXPECT_EQ(Recorded(), (Arguments{"--question", "--no-markup", "--title=Save",
                                   "--text=A file named \xE2\x80\x9Ctake.wav\xE2\x80\x9D already exists. Do you "
                                   "want to replace it?"}));
  Answer("", 1);
  EXPECT_FALSE(ConfirmReplace(L"Save", L"/tmp/out/take.wav"));
}

/// Stands in for zenity over several runs: each run's arguments go on one
/// line of the record, joined by "|". The first chooser prints
/// KERF_FAKE_ANSWER, later ones are cancelled; a question exits with
/// KERF_FAKE_REPLACE.
constexpr char kScriptedChooser[] =
    "#!/bin/sh\n"
    "(IFS='|'; printf '%s\\n' \"$*\") >> \"$KERF_FAKE_RECORD\"\n"
    "[ \"$1\" = --question ] && exit \"$KERF_FAKE_REPLACE\"\n"
    "[ -e \"$KERF_FAKE_RECORD.chosen\" ] && exit 1\n"
    ": > \"$KERF_FAKE_RECORD.chosen\"\n"
    "printf '%s' \"$KERF_FAKE_ANSWER\"\n";

TEST_F(DesktopTest, SaveChooserAsksBeforeTheAddedExtensionReplacesAFile) {
  // zenity confirmed "take" and the extension came after it, so an existing
  // take.wav was replaced without a question.
  const std::string path = mFolder + "/bin/zenity";
  // Written here because Install always writes the other script, which cannot answer differently
  // from run to run.
  std::ofstream(path) << kScriptedChooser;
  chmod(path.c_str(), 0755);
  std::ofstream(mFolder + "/take.wav") << "kept";
  // Widening character by character is correct just because the temporary folder's name is plain
  // ASCII.
  const std::wstring existing = std::wstring(mFolder.begin(), mFolder.end()) + L"/take.wav";
  const std::string question = "--question|--no-markup|--title=Save|--text=A file named \xE2\x80\x9Ctake.wav\xE2\x80\x9D "
                               "already exists. Do you want to replace it?";
  const std::string chooser = "--file-selection|--save|--confirm-overwrite|--title=Save|--filename=";
  // The filter holds a bar of its own, so a recorded line is compared whole and never split at its
  // bars.
  const std::string filter = "|--file-filter=wav | *.[wW][aA][vV]";
  struct Case {
    const char* what;
    std::string answer;
    const char* replace;
    std::wstring result;
    std::vector<std::string> runs;
  };
  // In the first row "take" becomes take.wav, which exists, so the question runs and its status 0
  // lets the path through. In the second, status 1 leads back to a chooser that starts at
  // take.wav; the script finds its marker, exits with 1 and the result is empty. The last two rows
  // set the reply to "1", so an unexpected question would change the result as well as the list of
  // runs.
  const Case cases[] = {
      {"replacing agreed", mFolder + "/take\n", "0", existing, {chooser + "/tmp/x" + filter, question}},
      {"replacing declined: back to the chooser at the final name, then cancelled",
       mFolder + "/take\n",
       "1",
       L"",
       {chooser + "/tmp/x" + filter, question, chooser + mFolder + "/take.wav" + filter}},
      {"typed with its extension: zenity asked already", mFolder + "/take.wav\n", "1", existing,
       {chooser + "/tmp/x" + filter}},
      {"a new file: nothing to ask", mFolder + "/new\n", "1",
       std::wstring(mFolder.begin(), mFolder.end()) + L"/new.wav", {chooser + "/tmp/x" + filter}},
  };
  for (const Case& c : cases) {
    // This script appends to its record and leaves a marker once a chooser has answered. Both must
    // go before each case, or the first chooser would count as a later one and be cancelled.
    std::filesystem::remove(mFolder + "/record");
    std::filesystem::remove(mFolder + "/record.chosen");
    Answer(c.answer);
    setenv("KERF_FAKE_REPLACE", c.replace, 1);
    EXPECT_EQ(Text(GetSavePath(L"Save", L"wav", L"/tmp/", L"x")), c.result) << c.what;
    std::ifstream record(mFolder + "/record");
    std::vector<std::string> runs;
    for (std::string line; std::getline(record, line);) runs.push_back(line);
    EXPECT_EQ(runs, c.runs) << c.what;
  }
  unsetenv("KERF_FAKE_REPLACE");
  std::ifstream kept(mFolder + "/take.wav");
  // Choosing a path, even with the replacement agreed, must leave the file's contents alone;
  // writing is up to the caller.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "kept");
}

TEST_F(DesktopTest, FolderChooserAnswersAFolderEndingInOneSlash) {
  Install("zenity");
  Answer("/home/me/Samples\n");
  // The start folder is sent with a closing slash and the answer gets one too.
  EXPECT_EQ(Text(GetFolder(L"Pick", L"/home/me", true)), L"/home/me/Samples/");
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--directory", "--title=Pick", "--filename=/home/me/"}));
  Answer("/\n");
  // The root already ends in its slash and must not become "//". The empty start folder leaves
  // --filename out.
  EXPECT_EQ(Text(GetFolder(L"Pick", L"", false)), L"/");
  EXPECT_EQ(Recorded(), (Arguments{"--file-selection", "--directory", "--title=Pick"}));
}

TEST_F(DesktopTest, CancelledOrMissingChoosersAnswerNothing) {
  Install("zenity");
  // No output and status 1 is how the script plays a pressed Cancel.
  Answer("", 1);
  const WString types[] = {L"wav"};
  EXPECT_TRUE(GetOpenPath(L"t", {types, 1}, L"/tmp/", L"").Empty());
  EXPECT_TRUE(GetSavePath(L"t", L"wav", L"/tmp/", L"x").Empty()) << "nothing chosen gets no extension either";
  EXPECT_TRUE(GetFolder(L"t", L"/tmp/", true).Empty());
  // From here on there is no program to start. The caller gets the same empty path as after a
  // cancel and cannot tell the two apart.
  std::filesystem::remove(mFolder + "/bin/zenity");
  EXPECT_TRUE(GetOpenPath(L"t", {types, 1}, L"/tmp/", L"").Empty());
  EXPECT_TRUE(GetFolder(L"t", L"/tmp/", true).Empty());
}

TEST_F(DesktopTest, ADialogsProgramEndsOnSigtermWhateverTheApplicationBlocksOrIgnores) {
  // The App blocks its quit signals; a dialog used to inherit the block (and
  // any ignored signal), so that it slept on through SIGTERM. This zenity
  // answers only if its own SIGTERM does not end it.
  const std::string path = mFolder + "/bin/zenity";
  // In the script $$ is the shell's own process id, so the printf is reached just when the signal
  // did not end it.
  std::ofstream(path) << "#!/bin/sh\nkill -TERM $$\nprintf '/survived\\n'\n";
  chmod(path.c_str(), 0755);
  sigset_t terminate, previous;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  // A blocked signal and an ignored one are separate states, and both pass through fork and exec
  // to a child. The test sets the two together, so undoing one of them for the dialog's program is
  // not enough.
  pthread_sigmask(SIG_BLOCK, &terminate, &previous);
  struct sigaction ignore {};
  struct sigaction kept {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &kept);
  const WString types[] = {L"wav"};
  const WString chosen = GetOpenPath(L"t", {types, 1}, L"/tmp/", L"");
  // Put back before the check, so the rest of the test program has its former handling of SIGTERM
  // again.
  sigaction(SIGTERM, &kept, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  EXPECT_TRUE(chosen.Empty()) << Narrow(chosen);
}

TEST_F(DesktopTest, MainTimerKeepsTickingDuringADialog) {
  Install("zenity");
  Answer("/tmp/x.wav\n");
  setenv("KERF_FAKE_SLEEP", "0.3", 1);
  int ticks = 0;
  Reference<Common::Callback, false> counter(
      CreateListener(kNotifyTick, &ticks, [](void* user) { ++*static_cast<int*>(user); }));
  // The call does not return until the script has slept and answered, so the ticks counted below
  // must have come while it was waiting.
  EXPECT_EQ(Text(GetOpenPath(L"t", {}, L"", L"")), L"/tmp/x.wav");
  // The bound lies well under the 12 expected ticks, which leaves room for a busy machine.
  EXPECT_GE(ticks, 5) << "0.3 s hold about 12 ticks of 25 ms";
}

TEST_F(DesktopTest, QuitDuringADialogCancelsItAndStillEndsTheMainLoop) {
  Install("zenity");
  // The script replaces itself with a sleep of 30 seconds, so a return within the 5 seconds
  // checked below means that it was stopped and did not run out.
  setenv("KERF_FAKE_HANG", "1", 1);
  struct Quitter {
    App* app;
    int ticks = 0;
  } quitter{mApp};
  Reference<Common::Callback, false> quit(CreateListener(kNotifyTick, &quitter, [](void* user) {
    auto& q = *static_cast<Quitter*>(user);
    // Equality makes the quit happen once, on the third tick; later ticks during the same dialog
    // add no further one.
    if (++q.ticks == 3) q.app->Quit();
  }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(GetOpenPath(L"t", {}, L"", L"").Empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the hanging chooser was stopped";
  // Releases the quitting listener, so that it cannot be what ends the main loop below.
  quit = nullptr;
  // The quit was meant for the main loop outside the dialog: it ends at once.
  Reference<Common::Callback, false> guard(
      CreateListener(kNotifyTick, mApp, [](void* app) { static_cast<App*>(app)->Quit(); }));
  const auto before = std::chrono::steady_clock::now();
  int guardTicks = 0;
  Reference<Common::Callback, false> count(
      CreateListener(kNotifyTick, &guardTicks, [](void* user) { ++*static_cast<int*>(user); }));
  // The quit made during the dialog should still be pending here. Were it lost, the guard would
  // end the loop on a tick and the count would show it, instead of the test hanging.
  mApp->Run();
  EXPECT_EQ(guardTicks, 0) << "Run returned before any tick";
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}

// Message box.

TEST_F(DesktopTest, MessageBoxShowsOnlyTheGivenButtonsAndAnswersThePressedOne) {
  Install("zenity");
  // The script prints the pressed button's label, which has to be matched with the list to give
  // index 1. The default passed below is 2, so a result of 1 cannot be the fallback.
  Answer("Don't save\n", 1);
  const WString buttons[] = {L"Save", L"Don't save", L"Cancel"};
  EXPECT_EQ(ShowMessageBox(kMessageWarning, L"Save \"Loop\" <now>?", {buttons, 3}, 2), 1u);
  // The option --no-markup keeps the angle brackets as plain text, and --switch removes zenity's
  // own buttons so that just the extra ones show.
  EXPECT_EQ(Recorded(),
            (Arguments{"--question", "--no-markup", "--text=Save \"Loop\" <now>?", "--icon-name=dialog-warning",
                       "--switch", "--extra-button=Save", "--extra-button=Don't save", "--extra-button=Cancel"}));
}

TEST_F(DesktopTest, MessageBoxAnswersTheDefaultWhenClosedOrWhenItCannotShow) {
  Install("zenity");
  const WString buttons[] = {L"OK", L"Retry"};
  Answer("", 1);
  // No label was printed, so the default, 1, is the answer. The next call prints a label that is
  // not in the list and passes 0 as default, so a fixed result could not satisfy both.
  EXPECT_EQ(ShowMessageBox(kMessageError, L"closed with Escape", {buttons, 2}, 1), 1u);
  Answer("Something else\n", 1);
  EXPECT_EQ(ShowMessageBox(kMessageError, L"no such button", {buttons, 2}, 0), 0u);
  Answer("", 0);
  // Without buttons there is nothing to choose, so the box becomes --info rather than --question.
  EXPECT_EQ(ShowMessageBox(99, L"no buttons at all", {}, 0), 0u);
  EXPECT_EQ(Recorded(), (Arguments{"--info", "--no-markup", "--text=no buttons at all"})) << "an unknown kind, no icon";
  std::filesystem::remove(mFolder + "/bin/zenity");
  EXPECT_EQ(ShowMessageBox(kMessageInformation, L"nobody sees this", {buttons, 2}, 1), 1u);
}

// Opening with the desktop.

TEST_F(DesktopTest, WebAddressesGoToTheOpenerAsTheyAre) {
  Install("xdg-open");
  Answer("");
  // The space and the quotes are neither escaped nor split: the whole address arrives as one
  // argument.
  EXPECT_TRUE(Launch(L"https://example.com/a b?q=\"1\""));
  EXPECT_EQ(Recorded(), (Arguments{"https://example.com/a b?q=\"1\""}));
}

TEST_F(DesktopTest, EverythingElseIsOpenedAsAnAbsolutePath) {
  Install("xdg-open");
  Answer("");
  // With a null buffer getcwd allocates the text itself, so it is copied and then freed here.
  char* current = getcwd(nullptr, 0);
  const std::string folder = current;
  std::free(current);
  struct Case {
    const wchar_t* target;
    std::string argument;
  };
  // A target that does not start with a slash is put behind the current folder: in /w, "--help"
  // becomes "/w/--help".
  const Case cases[] = {
      {L"/tmp/My Song.kerf", "/tmp/My Song.kerf"},
      // Only the lower-case scheme marks a web address.
      {L"HTTPS://example.com", folder + "/HTTPS://example.com"},
      // A relative path can never pass for one of the opener's options.
      {L"--help", folder + "/--help"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Launch(c.target));
    EXPECT_EQ(Recorded(), Arguments{c.argument});
  }
}

TEST_F(DesktopTest, RefusalsAndAMissingOpenerAnswerFalse) {
  Install("xdg-open");
  // Any status other than 0 would do as a refusal; the script exits with 2 here.
  Answer("", 2);
  EXPECT_FALSE(Launch(L"/tmp/no such file"));
  // The length 8 is given by hand: six characters for "/tmp/a", the zero and the b. Taken as a
  // plain literal the text would end before the zero and pass as a valid path.
  EXPECT_FALSE(Launch(WStringView(L"/tmp/a\0b", 8))) << "a path with a zero character names another file";
  std::filesystem::remove(mFolder + "/bin/xdg-open");
  EXPECT_FALSE(Launch(L"https://example.com"));
}

TEST_F(DesktopTest, AnOpenerThatKeepsWaitingHasTakenTheTarget) {
  Install("xdg-open");
  setenv("KERF_FAKE_HANG", "1", 1);
  const auto start = std::chrono::steady_clock::now();
  // The script never gets to its exit within the time allowed, so true here means that Launch
  // stopped waiting for a status and took the running opener as a success.
  EXPECT_TRUE(Launch(L"https://example.com"));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The wait must be long enough to catch a late refusal, yet end well before the script's 30
  // seconds.
  EXPECT_GE(waited, std::chrono::seconds(4));
  EXPECT_LT(waited, std::chrono::seconds(10));
}

}  // namespace
}  // namespace Vantor::System::Linux
