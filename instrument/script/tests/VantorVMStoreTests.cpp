/*
 * Takes a script component through storing and restoring its state, with a test host that supplies
 * the allowed folders, a default program and a program named by the user. State builds the bytes,
 * the fixture's Decode hands them to the component and returns what the scripts printed, and
 * Encoded has the component write its state and parses the result. Printed lines show which
 * handlers ran, and the VM's own lines show what was refused or overruled. The host is set up
 * before the component is created, since a default program is already running when the component
 * is returned.
 */
#include "instrument/script/VantorVMState.h"
#include "instrument/script/tests/VantorVMTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace Plexa::Engine::Testing {
namespace {

using Lines = std::vector<std::string>;

/// A program whose store handler fills three bytes and answers -7, and
/// whose restore handler prints what it is given.
constexpr const char* kKeeping =
    "void OnInitalise() { Print(\"loaded\"); }\n"
    "Int32 OnStore(Array@UInt8 b) { b.Push(1ub); b.Push(2ub); b.Push(250ub); return -7; }\n"
    "void OnRestore(Int32 n, Array@UInt8 b) { Print(n); Print(b.GetSize()); if (b.GetSize() > 2) Print(b[2]); }\n";

/// The state bytes of fields, in the current layout.
std::vector<unsigned char> State(const Vantor::WString& program, bool enabled, std::int32_t number,
                                 std::vector<unsigned char> bytes, bool withNumber = true, bool withBytes = true) {
  // Writes the fields in the order path, flag, number, count, data. Leaving out the number gives
  // the 0xFFF8 layout, leaving out the bytes as well gives that of 0xFFF9 to 0xFFFC, and leaving
  // out the bytes alone gives a current state that is cut short.
  Vantor::Array<unsigned char> out;
  Vantor::Data::Encoder encoder(out);
  Vantor::Data::Encode(encoder, program.GetView());
  Vantor::Data::Encode(encoder, enabled);
  if (withNumber) Vantor::Data::Encode(encoder, number);
  if (withBytes) {
    Vantor::Data::Encode(encoder, static_cast<std::uint32_t>(bytes.size()));
    encoder.Write(bytes.data(), bytes.size());
  }
  return std::vector<unsigned char>(out.begin(), out.end());
}

class ScriptStateTest : public ScriptNetworkTest {
 protected:
  /// Decodes bytes as version into vm; what the scripts printed meanwhile.
  Lines Decode(VantorVMImpl& vm, std::uint16_t version, const std::vector<unsigned char>& bytes) {
    // Clearing first keeps the lines of the component's creation, or of an earlier decode, out of
    // the result. Said and Mentions, when called afterwards, count for this decode too.
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    vm.OnDecode(version, decoder, false);
    // The text starts after the first "] ", so a script line has to carry that prefix.
    Lines printed;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::ScriptLines())
      printed.push_back(line.substr(line.find("] ") + 2));
    return printed;
  }

  /// How many VM lines hold text.
  static long Said(const std::string& text) {
    // A line counts once, however often the text occurs in it.
    const Lines& lines = Vantor::VM::Testing::ScriptHarness::MachineLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&text](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  /// How many VM lines name path.
  static long Mentions(const Vantor::WString& path) {
    // The VM's lines are narrow strings, so the path is turned into UTF-8 before the search.
    Vantor::CString narrow;
    Vantor::EncodeUTF8(path.GetView(), narrow);
    return Said(std::string(narrow.GetData(), narrow.GetSize()));
  }

  // Encodes vm and reads the result back as a state. The version returned must be the current one,
  // and the decoder must end exactly at the last byte, so a field written but not read would show
  // up here.
  VantorVMState Encoded(const VantorVMImpl& vm) {
    bytes.Clear();
    Vantor::Data::Encoder encoder(bytes);
    EXPECT_EQ(vm.OnEncode(encoder), VantorVMState::kVersion);
    VantorVMState state;
    Vantor::Data::Decoder decoder(bytes.GetView());
    EXPECT_TRUE(state.Decode(VantorVMState::kVersion, decoder));
    EXPECT_TRUE(decoder.AtEnd());
    return state;
  }

  // What Encoded wrote last. It outlives the call so that a test can restore the same bytes into
  // another component; the next Encoded replaces it.
  Vantor::Array<unsigned char> bytes;
};

TEST_F(ScriptStateTest, EachVersionRestoresWhatItCarries) {
  const Vantor::WString keeping = Write("allowed/keeping.txt", kKeeping);
  testHost.folders.Append(Path("allowed/"));
  const std::vector<unsigned char> three = {1, 2, 250};
  // enabled and printed are what is expected after the decode. An empty printed also stands for a
  // state that was not taken, in which case the path must not be the stored one.
  struct Case {
    const char* what;
    std::uint16_t version;
    std::vector<unsigned char> bytes;
    bool enabled;
    Lines printed;
  };
  // The refused rows store the flag as false while the component starts enabled, so a flag that is
  // still true shows that nothing was applied. With the number left out, the restore handler gets
  // 0 in its place. With no stored bytes the handler does not run at all, even though the number
  // is 5: only "loaded" appears.
  const std::vector<Case> cases = {
      {"current", 0xFFF7, State(keeping, true, -7, three), true, {"loaded", "-7", "3", "250"}},
      {"without the number", 0xFFF8, State(keeping, false, 0, three, false), false, {"loaded", "0", "3", "250"}},
      {"path and flag only", 0xFFFA, State(keeping, true, 0, {}, false, false), true, {"loaded"}},
      {"path only, more bytes after", 0xFFFC, State(keeping, true, -7, three), true, {"loaded"}},
      {"no stored bytes", 0xFFF7, State(keeping, true, 5, {}), true, {"loaded"}},
      {"unknown version", 0xFFF6, State(keeping, false, -7, three), true, {}},
      {"unknown version", 0xFFFD, State(keeping, false, -7, three), true, {}},
      {"cut short", 0xFFF7, State(keeping, false, -7, {}, true, false), true, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // A key of its own, i + 1, gives a case a fresh component, so no program or flag carries over
    // from the case before.
    VantorVMImpl& vm = engine.Component(Vantor::Key32(static_cast<std::uint32_t>(i + 1)));
    ASSERT_TRUE(vm.Enabled());
    EXPECT_EQ(Decode(vm, c.version, c.bytes), c.printed);
    EXPECT_EQ(vm.Enabled(), c.enabled);
    // The path is the stored one exactly in the cases where a script printed something, because
    // the program prints "loaded" whenever it starts.
    EXPECT_EQ(vm.GetProgramPath() == keeping, !c.printed.empty());
  }
}

TEST_F(ScriptStateTest, TheStoredBytesComeFromTheStoreHandlerAndAreZeroWithoutOne) {
  // The empty path allows the test's root folder itself, where both programs of this test are
  // written.
  testHost.folders.Append(Path(""));
  testHost.program = Write("keeping.txt", kKeeping);
  VantorVMImpl& vm = engine.Component();
  VantorVMState state = Encoded(vm);
  EXPECT_TRUE(state.program == testHost.program);
  EXPECT_TRUE(state.enabled);
  // These values come from OnStore, which ran during the encode: its answer is the number and the
  // bytes it pushed are the array.
  EXPECT_EQ(state.number, -7);
  ASSERT_EQ(state.bytes.GetSize(), 3u);
  EXPECT_EQ(state.bytes[2], 250);

  // What was written restores into a new component through the same handler.
  VantorVMImpl& other = engine.Component(Vantor::Key32("other"));
  EXPECT_EQ(Decode(other, VantorVMState::kVersion, std::vector<unsigned char>(bytes.begin(), bytes.end())),
            (Lines{"-7", "3", "250"}))
      << "the program is the host's default already; only the restore handler runs";

  // This program has no OnStore. After the -7 and three bytes of the program before it, zero and
  // an empty array show that old values are not carried along.
  const Vantor::WString plain = Write("plain.txt", "void OnInitalise() {}\n");
  Decode(vm, VantorVMState::kVersion, State(plain, false, 0, {}));
  state = Encoded(vm);
  EXPECT_TRUE(state.program == plain);
  EXPECT_FALSE(state.enabled);
  EXPECT_EQ(state.number, 0);
  EXPECT_EQ(state.bytes.GetSize(), 0u);
}

TEST_F(ScriptStateTest, AStoredFlagTakesEffectUnderTheSameProgram) {
  // Shifts notes up by 12, so the trigger for 60 leaves as 72 and stays held when the flag
  // changes.
  VantorVMImpl& vm = Transposer(12);
  source.Send({Trigger(2, 60)});
  Block();
  ASSERT_EQ(Records(engine.Output(0)), (std::vector<Seen>{{Nodal::kEventTypeControlTrigger, 2, 72}}));
  // The state names the program already running, so the flag is the one thing that differs.
  Decode(vm, VantorVMState::kVersion, State(vm.GetProgramPath(), false, 0, {}));
  source.Send({Trigger(3, 50)});
  Block();
  // The held 72 is choked at the start of the block, before the new trigger. Without that it would
  // go on sounding, because the note 50 now passes through unshifted and its own end would not
  // match 72.
  EXPECT_EQ(Records(engine.Output(0)), (std::vector<Seen>{{Nodal::kEventTypeControlChoke, 0, 72},
                                                          {Nodal::kEventTypeControlTrigger, 3, 50}}))
      << "it bypasses from the next block";
}

// A preset or session may come from anywhere and a program may start
// processes and write files: a stored state used to load whatever program
// it named.
TEST_F(ScriptStateTest, AStateNamingAProgramOutsideTheAllowedFoldersLoadsNone) {
  const Vantor::WString allowed = Write("allowed/main.txt", "void OnInitalise() { Print(\"allowed\"); }\n");
  const Vantor::WString evil = Write("outside/evil.txt", "void OnInitalise() { Print(\"evil\"); }\n");
  testHost.folders.Append(Path("allowed"));
  VantorVMImpl& vm = engine.Component();
  // The host has folders but no default program, so a context that appears later can only come
  // from a decode.
  ASSERT_FALSE(vm.GetContext().IsValid());

  // Three ways to the same file outside: its plain path, a path that starts in the allowed folder
  // and climbs out, and a relative one that climbs out.
  for (const Vantor::WString& path : {evil, Path("allowed/../outside/evil.txt"), Vantor::WString(L"../outside/evil.txt")}) {
    SCOPED_TRACE(static_cast<int>(path.GetSize()));
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(path, true, 0, {})), Lines{});
    EXPECT_FALSE(vm.GetContext().IsValid());
    EXPECT_TRUE(vm.GetProgramPath().Empty());
    // The line names the path as the state gave it, not the file it leads to, so the user can
    // recognise it.
    EXPECT_EQ(Mentions(path), 1) << "the refused path is logged once";
  }

  // After three refusals an allowed program still loads: a refusal does not block later states.
  EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(Vantor::WString(L"main.txt"), true, 0, {})), Lines{"allowed"});
  EXPECT_TRUE(vm.GetProgramPath() == allowed) << "a relative path is taken inside the allowed folder";
  EXPECT_TRUE(vm.GetContext().IsValid());

  // Here a program is running when the refused state arrives, so the refusal also has to unload
  // it.
  EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(evil, true, 0, {})), Lines{});
  EXPECT_FALSE(vm.GetContext().IsValid()) << "a refused program leaves the component without one";
  EXPECT_TRUE(vm.GetProgramPath().Empty());
}

// The refusal is the one thing a refused state reports: the unload after it
// used to compile an empty path, which added "compile: path not found" and
// "bind: void OnInitalise() not found" for no file at all.
TEST_F(ScriptStateTest, ARefusedStateSaysOnlyThatItsProgramStaysUnloaded) {
  Write("allowed/main.txt", "void OnInitalise() { Print(\"allowed\"); }\n");
  const Vantor::WString evil = Write("outside/evil.txt", "void OnInitalise() { Print(\"evil\"); }\n");
  // A link inside the allowed folder that leads out of it.
  std::filesystem::create_symlink(root + "/outside/evil.txt", root + "/allowed/link.txt");
  testHost.folders.Append(Path("allowed"));
  VantorVMImpl& vm = engine.Component();
  // Loads a program first, so the first refusal below has something to unload, which is where
  // errors of an empty build could appear.
  EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(Vantor::WString(L"main.txt"), true, 0, {})), Lines{"allowed"});
  // The link is tried by its full path and relative to the allowed folder. Both spellings lie
  // inside, but the file they lead to does not.
  for (const Vantor::WString& path : {evil, Path("allowed/link.txt"), Vantor::WString(L"link.txt")}) {
    SCOPED_TRACE(static_cast<int>(path.GetSize()));
    EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(path, true, 0, {})), Lines{}) << "nothing outside runs";
    EXPECT_FALSE(vm.GetContext().IsValid());
    // One refusal line for this decode; Decode has cleared the lines of the round before.
    EXPECT_EQ(Said("program outside the allowed folders not loaded, still remembered: "), 1);
    // Counts cannot be negative, so a sum of zero means that neither stage reported anything.
    EXPECT_EQ(Said(": compile: ") + Said(": bind: "), 0) << "no error of a build that never was";
  }
}

// A session's program used to replace the one the user named at every later
// start, or, from another folder, to leave none running.
TEST_F(ScriptStateTest, TheNamedProgramWinsOverTheStoredOneAndSaysSoOnce) {
  testHost.folders.Append(Path("allowed/"));
  // The named program is the default as well, so the component is running it before a state
  // arrives.
  testHost.named = testHost.program = Write("allowed/keeping.txt", kKeeping);
  const Vantor::WString sibling = Write("allowed/sibling.txt", kKeeping);
  const Vantor::WString outside = Write("outside/other.txt", kKeeping);
  const std::vector<unsigned char> three = {1, 2, 250};
  // said is how often the VM should report that the named program took the place of the stored
  // one.
  struct Case {
    const char* what;
    Vantor::WString stored;
    Lines printed;
    long said;
  };
  // Only the state stored for the named program reaches its restore handler; bytes stored by
  // another program would mean nothing to it. A state without a program is no conflict, so it
  // passes without a message.
  const Case cases[] = {
      {"the named one", testHost.named, {"-7", "3", "250"}, 0},
      {"another beside it", sibling, {}, 1},
      {"one outside the allowed folders", outside, {}, 1},
      {"none", Vantor::WString(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantorVMImpl& vm = engine.Component();
    ASSERT_TRUE(vm.GetProgramPath() == testHost.named);
    EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(c.stored, true, -7, three)), c.printed)
        << "the named program stays, and runs once; only its own state is restored into it";
    EXPECT_TRUE(vm.GetProgramPath() == testHost.named);
    EXPECT_TRUE(vm.GetContext().IsValid());
    EXPECT_EQ(Said("the named program runs in place of the session's:"), c.said);
    // Even the stored program outside the folders brings no refusal: the named one wins, so the
    // stored path is not tried for loading.
    EXPECT_EQ(Said("program outside the allowed folders not loaded"), 0);
    // Removes the component so that the next round creates it anew on the named program. Otherwise
    // it would keep what this round restored.
    engine.DisableComponent2(Vantor::Key32("Plexa::VantorVM"), Vantor::Key32("VM"));
  }
}

// A start that may not run the stored program (another host, no script
// named) used to store the state back with no program, and lose it.
TEST_F(ScriptStateTest, ARefusedStateIsEncodedAgainAsItCameUntilAProgramIsSet) {
  // Both files have the same name and text, so only the folder decides which of them may load.
  const Vantor::WString allowed = Write("allowed/keeping.txt", kKeeping);
  const Vantor::WString other = Write("outside/keeping.txt", kKeeping);
  testHost.folders.Append(Path("allowed"));
  VantorVMImpl& vm = engine.Component();
  EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(other, false, -7, {1, 2, 250})), Lines{});
  // It said only "not loaded", where the program is remembered for a later start.
  EXPECT_EQ(Said("not loaded, still remembered: "), 1);
  EXPECT_TRUE(vm.GetProgramPath().Empty());
  EXPECT_TRUE(vm.GetRefusedProgram() == other);
  // No program runs here, so no store handler can supply the number and bytes: they have to be the
  // ones that came with the refused state.
  const VantorVMState kept = Encoded(vm);
  EXPECT_TRUE(kept.program == other);
  EXPECT_EQ(kept.number, -7);
  EXPECT_EQ(std::vector<unsigned char>(kept.bytes.begin(), kept.bytes.end()), (std::vector<unsigned char>{1, 2, 250}));

  vm.SetProgram(allowed);
  EXPECT_TRUE(vm.GetRefusedProgram().Empty()) << "a program set replaces what was refused";
  EXPECT_TRUE(Encoded(vm).program == allowed);
  // An empty path unloads the program. The next encode then writes no program, neither the one
  // just removed nor the one refused earlier.
  vm.SetProgram(Vantor::WString());
  EXPECT_TRUE(Encoded(vm).program.Empty()) << "and it does not come back when that program goes";

  // Refuses the outside program once more, so that the allowed state after it has a remembered one
  // to replace.
  Decode(vm, VantorVMState::kVersion, State(other, true, 0, {}));
  EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(allowed, true, 0, {})), Lines{"loaded"});
  EXPECT_TRUE(vm.GetRefusedProgram().Empty()) << "an allowed state replaces a refused one";
}

TEST_F(ScriptStateTest, WithTheNullHostAStateLoadsNoProgram) {
  const Vantor::WString allowed = Write("allowed/main.txt", "void OnInitalise() { Print(\"allowed\"); }\n");
  // An engine made with nullptr answers with the shared null host, which allows no folder.
  ProcessingEngine& bare = rig.network.Add<ProcessingEngine>(nullptr);
  VantorVMImpl& vm = bare.Component();
  EXPECT_EQ(&vm.GetHost(), &iHostNull());
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  // The file exists and the same path loads under a host that allows its folder, so the missing
  // host alone causes the refusal. It is still logged once, as with a real host.
  EXPECT_EQ(Decode(vm, VantorVMState::kVersion, State(allowed, true, 0, {})), Lines{});
  EXPECT_FALSE(vm.GetContext().IsValid());
  EXPECT_EQ(Mentions(allowed), 1);
}

}  // namespace
}  // namespace Plexa::Engine::Testing
