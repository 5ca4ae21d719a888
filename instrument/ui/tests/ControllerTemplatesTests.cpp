/*
 * Checks how controller templates are saved, opened and cleared, from the editor's calls down to
 * the bytes of the file. The fixture opens an instance, builds an editor over its assignment
 * manager and scripts the file dialog's answer before each save or open. An assignment goes to the
 * manager first and shows in the published set and in the popup's name only after Refresh, so a
 * Refresh belongs between a change and its check. The path of the current template is kept with
 * the manager's engine and not in the editor, so it can be read without one.
 */
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/ui/AssignmentEditorImpl.h"
#include "instrument/ui/ControllerTemplates.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/SamplerInstanceTesting.h"
#include "shell/Notifications.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Controller templates over a sampler instance on the standalone host: a
// controller learned through the virtual MIDI source is saved to a
// "midicc" file that a python3 struct parser reads back, templates made by
// that script are opened, and the popup names what was last opened or
// saved. The file dialogs are a stand-in zenity that answers the paths.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Manager = Engine::AssignmentManager;
using Source = Manager::Source;
using Address = Vantor::Reference<Engine::ParamAddress>;

/// "parse FILE" prints the file's numbers on one line: its size, the three
/// header words, version, type, count, then source, component key,
/// parameter key, path length and uids of each entry, and the bytes read.
/// "make FILE KIND PRODUCT ENTRY..." writes a template of KIND from
/// entries "source:component:parameter:uid,uid".
constexpr const char* kScript = R"(import struct, sys
def block(version, kind, entries):
    out = struct.pack('<HBIH', version, kind, 9, len(entries))
    for source, component, parameter, uids in entries:
        out += struct.pack('<IIIB', source, component, parameter, len(uids))
        out += b''.join(struct.pack('<I', uid) for uid in uids)
    return out
if sys.argv[1] == 'parse':
    data = open(sys.argv[2], 'rb').read()
    fields = [len(data)] + list(struct.unpack_from('<III', data, 0)) + list(struct.unpack_from('<HBIH', data, 12))
    del fields[6]
    at = 21
    for _ in range(fields[-1]):
        source, component, parameter, m = struct.unpack_from('<IIIB', data, at)
        fields += [source, component, parameter, m] + list(struct.unpack_from('<%dI' % m, data, at + 13))
        at += 13 + 4 * m
    print(' '.join(str(field) for field in fields + [at]))
    sys.exit(0)
path, kind, product = sys.argv[2], sys.argv[3], int(sys.argv[4])
entries = []
for text in sys.argv[5:]:
    source, component, parameter, uids = text.split(':')
    entries.append((int(source), int(component), int(parameter), [int(uid) for uid in uids.split(',') if uid]))
magic, zero = 0xD6AAE202, 0
if kind == 'product': product += 1
if kind == 'word4': zero = 1
if kind == 'magic': magic = 0xD6AAE203
data = struct.pack('<III', magic, zero, product)
data += block(4 if kind == 'version4' else 5, 1 if kind == 'type1' else 0, entries)
if kind == 'short': data = data[:11]
if kind == 'cut': data = data[:-3]
open(path, 'wb').write(data)
)";

// Reads the output piece by piece and strips the line ends that print adds. A command that cannot
// start gives an empty string and the exit status is not looked at, so a failing script turns up
// as a mismatch in the caller's comparison.
std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

std::wstring Text(const GLX::Object& object) {
  const Vantor::WString& text = GLX::GetText(object, Vantor::Key32());
  return std::wstring(text.GetData(), text.GetSize());
}

/// Whether object or one below it shows text.
bool Shows(const GLX::Core::Object& object, const std::wstring& text) {
  // The whole text has to match, not a part of it. The cast relies on each node of the tree being
  // a GLX::Object.
  if (Text(static_cast<const GLX::Object&>(object)) == text) return true;
  for (const GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    if (Shows(*child, text)) return true;
  return false;
}

class ControllerTemplatesTest : public ORV::Testing::ShellTest {
 protected:
  // The order follows the dependencies: the base brings up the shell, then come the instance,
  // desktop, library and styles, and the editor is made last because it is built over all of them.
  void SetUp() override {
    ShellTest::SetUp();
    instance = &mInstances.Open();
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(SamplerProduct::GetClass());
    // Create returns a temporary reference to the base type. Assigning its pointer within the same
    // statement lets editor take its own hold before the temporary lets go.
    editor = static_cast<AssignmentEditorImpl*>(AssignmentEditor::Create(GetManager(), *mHints).Get());
    // As in a window: the editor hears the host input.
    editor->OnAttachWindow();
    Refresh();
    mZenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(mHome, "zenity");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before python3 is first run.
    std::ofstream(mHome + "/templates.py") << kScript;
  }
  // Releases in reverse: the editor refers to the instance's manager and uses the styles and
  // library, so it goes before them, and the instances go before the shell they run in.
  void TearDown() override {
    mZenity.reset();
    editor = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    mInstances.Clear();
    ShellTest::TearDown();
  }

  Manager& GetManager() const { return instance->GetAssignmentManager(); }
  Engine::Module& GetEngine() const { return instance->GetEngine(); }

  /// One tick of the main timer, then the editor's clock and update pass.
  void Refresh() {
    Tick();
    editor->OnClock(0.025f);
    // The two lowest dirty bits give an index from 0 to 3 into the table of update functions, so
    // the editor gets the update that its state calls for.
    GLX::Core::Object::st_updatefns[editor->GetDirtyBits() & 3u](*editor);
  }
  std::wstring Name() const { return Text(editor->GetTemplatePopup()); }

  /// The n-th parameter of the engine, counted over its parameter sets.
  Address Param(unsigned int n) const {
    // Skips whole sets until n falls inside one. With sets of 4 and 6 parameters, n = 5 passes the
    // first, becomes 1 and names the second parameter of the second set.
    for (const ParameterSet& set : GetParameterSets(GetEngine())) {
      const unsigned int count = set.Get<0>()->GetAllocation().GetCount();
      if (n < count) return Engine::ParamAddress::Create(GetEngine(), *set.Get<0>(), n);
      n -= count;
    }
    ADD_FAILURE() << "the engine has fewer parameters";
    return Address();
  }
  /// "CC7"-like: the controller that drives address in the published MIDI set; "" when none.
  std::string Controller(const Address& address) const {
    const Source* source = GetManager().GetSource(Manager::kMidiController, *address);
    return source ? "CC" + std::to_string(source->GetNumber()) : "";
  }
  std::vector<std::string> Controllers(unsigned int count) const {
    std::vector<std::string> controllers;
    for (unsigned int n = 0; n < count; ++n) controllers.push_back(Controller(Param(n)));
    return controllers;
  }

  /// A parameter of a module one below the engine, so its path holds one uid.
  Address AddChildParameter() {
    // The module gets its uid and its place below the sampler before the address is made, because
    // the address records the path from the engine down to it.
    auto& child = Nodal::Testing::Make<Engine::Testing::TestEngine>(instance->GetNetwork());
    child.SetUID(0x5EED);
    child.Attach(instance->GetSampler().Edit());
    auto& set = Nodal::Testing::Make<Nodal::Param::Component>(child.Edit(), Vantor::Key32("Knobs"));
    Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(1));
    allocation->AddParam(child.Edit(), 1, Vantor::Key32("Knob"),
                         *new (Vantor::Heap{}) Nodal::Param::Properties(L"Knob", 0.0f, 1.0f, 0.0f, 0.0f,
                                                                       *Nodal::kAsReal, 0));
    set.Populate(child.Edit(), *allocation);
    return Engine::ParamAddress::Create(GetEngine(), set, 0);
  }

  /// The virtual MIDI source "Keys" opened by the instance, and the host
  /// running on its virtual device.
  void PlugKeys() {
    // Each step needs the one before: the port must exist before the devices are checked, be
    // listed before it can be enabled, and be enabled before the instance starts up and the host
    // runs its first period.
    Vantor::Testing::StandaloneHost& host = mInstances.GetHost(0);
    host.AddMidiPort(false, Vantor::CStringView("Keys"));
    host.CheckDevices();
    for (const auto& port : instance->GetMidiPorts(false))
      if (std::wstring(port.key.GetData(), port.key.GetSize()).ends_with(L"Keys"))
        instance->EnableMidiPort(false, port.key.GetView(), true);
    instance->OnInit();
    instance->SetAudioDevice(Vantor::Testing::StandaloneHost::GetVirtualDeviceName());
    host.Start();
    ASSERT_TRUE(host.RunPeriod());
    Refresh();
  }
  /// Learns controller on channel 0 for address through the virtual source.
  void Learn(const Address& address, unsigned char controller) {
    // Learning applies to the selected parameter, so the selection comes first.
    editor->Select(address);
    editor->StartMidiLearn(false);
    // A MIDI control change: status 0xB0 for channel 0, then the controller number, then a value
    // of 64.
    const unsigned char message[] = {0xB0, controller, 0x40};
    ASSERT_TRUE(mInstances.GetHost(0).SendMidi(0, {message, 3}));
    // The message travels through the host's audio period before the manager can publish an
    // assignment, so periods and refreshes alternate until the controller shows up at the address.
    ASSERT_TRUE(TickUntil([&] {
      EXPECT_TRUE(mInstances.GetHost(0).RunPeriod());
      Refresh();
      return Controller(address) == "CC" + std::to_string(controller);
    }));
    Refresh();
  }

  /// The stand-in chooser answers path once, then the choice is made.
  void Save(const std::string& path) {
    // The answer has to be in place before the editor opens its dialog. The Refresh afterwards
    // brings the popup's name up to date.
    mZenity->Script({path});
    editor->SaveCCS();
    Refresh();
  }
  void Open(const std::string& path) {
    mZenity->Script({path});
    editor->OpenCCS();
    Refresh();
  }

  // The quotes keep a path with spaces in one piece; a path with a single quote in it would break
  // the command.
  std::string Parse(const std::string& path) const {
    return Output("python3 '" + mHome + "/templates.py' parse '" + path + "'");
  }
  /// An entry of the script: source, component key, parameter key, uids.
  static std::string Entry(unsigned int controller, const Address& address) {
    // A parameter id holds the component key in its low 32 bits and the parameter key in its high
    // 32 bits, and the file stores them as two words. Each uid is followed by a comma, and the
    // script skips the empty piece after the last one. A path without uids simply ends in the
    // colon, which still makes four fields.
    std::string entry = std::to_string(Source(0, controller).value) + ":" +
                        std::to_string(address->GetParamID() & 0xFFFFFFFFu) + ":" +
                        std::to_string(address->GetParamID() >> 32) + ":";
    for (const std::uint32_t uid : address->GetModuleID()) entry += std::to_string(uid) + ",";
    return entry;
  }
  std::string Make(const std::string& name, const std::string& kind, const std::vector<std::string>& entries) const {
    const std::string path = mHome + "/" + name;
    std::string command = "python3 '" + mHome + "/templates.py' make '" + path + "' " + kind + " " +
                          std::to_string(SamplerProduct::GetClass().GetID());
    for (const std::string& entry : entries) command += " " + entry;
    // A script that fails is reported here with its command, and not later as a template that
    // would not open.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }

  SamplerInstances mInstances;
  SamplerInstance* instance = nullptr;
  GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<GLX::Library, false> mLibrary;
  Vantor::Reference<Styles, false> mStyles;
  Vantor::Reference<HintFile> mHints{new (Vantor::Heap{}) HintFile()};
  Vantor::Reference<AssignmentEditorImpl> editor;
  // Made at the end of SetUp and released first in TearDown, hence a pointer and not a plain
  // member.
  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> mZenity;
};

TEST_F(ControllerTemplatesTest, ALearnedControllerIsSavedAsTheHeaderAndTheMidiSetAndTheNameFollowsTheEdits) {
  PlugKeys();
  EXPECT_EQ(Name(), L"New Template");
  // A parameter below the engine is needed so that the entry carries a uid and the variable part
  // of the format is covered as well.
  const Address learned = AddChildParameter();
  ASSERT_EQ(learned->GetModuleID().GetSize(), 1u);
  Learn(learned, 7);
  const std::string path = mHome + "/t";
  Save(path);
  ASSERT_EQ(mZenity->Runs().size(), 1u);
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--title=Save Template"));

  const unsigned int uids = learned->GetModuleID().GetSize();
  const std::uint32_t id = SamplerProduct::GetClass().GetID();
  std::ostringstream expected;
  // The size adds up from 12 header bytes, 9 bytes before the entries (2 + 1 + 4 + 2) and 13 for
  // the entry (three words and the path length), which makes 34, plus 4 per uid: 38 with one. The
  // 5 0 1 are version, type and count; the script leaves out the 32-bit word between type and
  // count, so that word is not compared.
  expected << 34 + 4 * uids << " " << ControllerTemplates::kMagic << " 0 " << id << " 5 0 1 " << 0x07000000u << " "
           << (learned->GetParamID() & 0xFFFFFFFFu) << " " << (learned->GetParamID() >> 32) << " " << uids;
  for (const std::uint32_t uid : learned->GetModuleID()) expected << " " << uid;
  // The number of bytes read equals the size, so nothing follows the last entry.
  expected << " " << 34 + 4 * uids;
  EXPECT_EQ(Parse(path + ".midicc"), expected.str()) << "every byte read, the class id the engine's";
  EXPECT_EQ(Name(), L"t");

  // An edit after saving marks the name with an asterisk until the next save. That save passes a
  // path which already has the extension, and the name stays t, so the extension is not added
  // twice.
  Learn(Param(1), 8);
  EXPECT_EQ(Name(), L"t *");
  Save(path + ".midicc");
  EXPECT_EQ(Name(), L"t");
}

TEST_F(ControllerTemplatesTest, ThePopupMenuOffersNewOpenAndSaveAndAPressOnNewClearsTheMidiSet) {
  // Gives New something to clear, as an empty set would pass the last check without any action.
  GetManager().Assign(Source(0, 3), Param(2));
  Refresh();
  Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, *menu);
  EXPECT_TRUE(GLX::Event::Emit(editor->GetTemplatePopup(), GLX::MsgID::kMenuOpen, std::move(fields)));
  std::vector<std::wstring> shown;
  std::vector<GLX::Object*> items;
  auto& content = static_cast<GLX::MenuImpl&>(*menu).GetContent();
  for (GLX::Core::Object* item = content.GetLast(); item; item = item->GetPrevious()) {
    items.push_back(static_cast<GLX::Object*>(item));
    shown.push_back(Text(*items.back()));
  }
  ASSERT_EQ(shown, (std::vector<std::wstring>{L"New", L"Open", L"Save"}));
  // The item reacts to the press alone; no release or select message is sent.
  GLX::Event::Emit(*items[0], GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  Refresh();
  EXPECT_EQ(Controller(Param(2)), "");
}

TEST_F(ControllerTemplatesTest, TheSavedPathTakesTheTemplateExtension) {
  // An extension that is already there is replaced, so t.txt becomes t.midicc, and a bare t gains
  // one. Each case has its own folder, so the file of the first cannot satisfy the second.
  for (const char* chosen : {"t.txt", "t"}) {
    const std::string folder = mHome + "/" + chosen + "-folder";
    std::filesystem::create_directories(folder);
    GetManager().Assign(Source(0, 5), Param(0));
    Refresh();
    Save(folder + "/" + chosen);
    EXPECT_TRUE(std::filesystem::exists(folder + "/t.midicc")) << chosen;
    EXPECT_FALSE(std::filesystem::exists(folder + "/t.txt")) << chosen;
    EXPECT_EQ(Name(), L"t") << chosen;
  }
}

TEST_F(ControllerTemplatesTest, NewWithTheAutomationViewShowingRemovesOnlyMidiAssignments) {
  GetManager().Assign(Source(0, 1), Param(0));
  GetManager().Assign(Source(0, 2), Param(1));
  GetManager().Assign(Source::Slot(3), Param(2));
  Refresh();
  Save(mHome + "/kit");
  ASSERT_EQ(Name(), L"kit");
  // Counted after the setup, so that any touch of the automation set by New would show, even one
  // that left its content equal.
  const std::uint32_t automationEdits = GetManager().GetEditCount(Manager::kHostAutomation);
  // New clears the MIDI set whichever view is showing. With the automation view open, a clear that
  // went by the view would remove the slot and leave the controllers.
  editor->SetView(Manager::kHostAutomation);
  editor->ClearCCS();
  Refresh();
  EXPECT_TRUE(GetManager().GetAssignments(Manager::kMidiController).Empty());
  const Source* slot = GetManager().GetSource(Manager::kHostAutomation, *Param(2));
  ASSERT_NE(slot, nullptr) << "the automation slot stays";
  EXPECT_EQ(slot->GetNumber(), 3u);
  EXPECT_EQ(GetManager().GetEditCount(Manager::kHostAutomation), automationEdits);
  EXPECT_EQ(Name(), L"New Template");
  // A fresh ControllerTemplates over the same manager sees the state, so the path does not live in
  // the object that asks for it.
  EXPECT_TRUE(ControllerTemplates(GetManager()).GetPath().Empty()) << "the template is forgotten";
}

TEST_F(ControllerTemplatesTest, TheTemplateOutlivesTheEditorAndStaysOutOfTheInstanceState) {
  GetManager().Assign(Source(0, 1), Param(0));
  Refresh();
  Save(mHome + "/drums");
  ASSERT_EQ(Name(), L"drums");
  // The new editor is created before the assignment lets go of the old one, and it is never told
  // the path. The name can only come from what it shares with the old editor.
  editor = static_cast<AssignmentEditorImpl*>(AssignmentEditor::Create(GetManager(), *mHints).Get());
  Refresh();
  EXPECT_EQ(Name(), L"drums") << "a new editor over the same engine";
  Vantor::Array<unsigned char> chunk;
  instance->OnGetPluginChunk(chunk);
  // Built from the range and not from a C string, so zero bytes within the state do not cut it
  // short.
  const std::string state(chunk.begin(), chunk.end());
  std::string units;
  // Puts a zero byte after each character, the form a 16-bit little-endian text would have in the
  // state. The plain form is searched for as well.
  for (const char c : std::string("drums.midicc")) units += std::string{c, '\0'};
  EXPECT_EQ(state.find(units), std::string::npos) << "the path is not saved";
  EXPECT_EQ(state.find("drums.midicc"), std::string::npos);
}

// The kind is passed on to the script, which alters the file to match. The word valid matches none
// of its conditions and leaves the file whole.
struct OpenCase {
  const char* kind;
  /// Indices into the entries below, in the file's order.
  std::vector<unsigned int> entries;
  /// Controllers of parameters 0 to 5 afterwards; empty: as before.
  std::vector<std::string> after;
  const wchar_t* name;
};

TEST_F(ControllerTemplatesTest, OnlyATemplateOfThisProductWithAWholeMidiSetReplacesTheAssignments) {
  // Entry 3 names a module that is not there.
  const std::vector<std::string> entries = {
      Entry(1, Param(0)), Entry(2, Param(1)), Entry(3, Param(2)),
      std::to_string(Source(0, 4).value) + ":" + std::to_string(Param(3)->GetParamID() & 0xFFFFFFFFu) + ":" +
          std::to_string(Param(3)->GetParamID() >> 32) + ":3735928559,"};
  const std::vector<std::string> before = {"", "", "", "", "", "CC20"};
  // The refused files each break one thing in the header or the block, and short keeps only 11 of
  // the 12 header bytes. A cut file loses its last 3 bytes, which touches the third entry alone,
  // so the first two are taken. In the last case the entry for the absent module is skipped and
  // the others are assigned.
  const OpenCase cases[] = {
      {"valid", {0, 1, 2}, {"CC1", "CC2", "CC3", "", "", ""}, L"t"},
      {"product", {0, 1, 2}, {}, L"New Template"},
      {"word4", {0, 1, 2}, {}, L"New Template"},
      {"short", {0, 1, 2}, {}, L"New Template"},
      {"magic", {0, 1, 2}, {}, L"New Template"},
      // It used to empty the MIDI set and assign nothing.
      {"type1", {0, 1, 2}, {}, L"New Template"},
      {"version4", {0, 1, 2}, {}, L"New Template"},
      {"cut", {0, 1, 2}, {"CC1", "CC2", "", "", "", ""}, L"t"},
      {"valid", {0, 2, 3}, {"CC1", "", "CC3", "", "", ""}, L"t"},
  };
  for (const OpenCase& c : cases) {
    editor->ClearCCS();
    Refresh();
    // CC20 on the last parameter is the telltale: a refused file leaves it in place, an accepted
    // one replaces the whole set and removes it.
    GetManager().Assign(Source(0, 20), Param(5));
    Refresh();
    ASSERT_EQ(Controllers(6), before);
    std::vector<std::string> chosen;
    for (const unsigned int index : c.entries) chosen.push_back(entries[index]);
    Open(Make("t.midicc", c.kind, chosen));
    // The list holds one run in each round of the loop, so it covers only what ran since the
    // latest Script call.
    ASSERT_EQ(mZenity->Runs().size(), 1u);
    EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--title=Open Template")) << c.kind;
    EXPECT_EQ(Controllers(6), c.after.empty() ? before : c.after) << c.kind;
    // A set without a template gets no asterisk, so the refused cases show the plain New Template
    // although CC20 has been assigned.
    EXPECT_EQ(Name(), c.name) << c.kind;
  }
}

TEST_F(ControllerTemplatesTest, ASaveThatCannotBeWrittenKeepsTheOldNameAndNotifies) {
  GetManager().Assign(Source(0, 1), Param(0));
  Refresh();
  Save(mHome + "/kept");
  ASSERT_EQ(Name(), L"kept");
  // A second edit makes the name carry an asterisk. The failed save must keep this mark too, since
  // the edit is still not on disk.
  GetManager().Assign(Source(0, 2), Param(1));
  Refresh();
  ASSERT_EQ(Name(), L"kept *");
  const std::string locked = mHome + "/locked";
  std::filesystem::create_directories(locked);
  chmod(locked.c_str(), 0555);
  // Root writes into a read-only folder all the same; a folder that is a
  // file refuses everyone.
  const bool readOnly = !std::ofstream(locked + "/probe");
  std::ofstream(mHome + "/file") << "no folder";
  // Picks the target that is sure to refuse: the locked folder if the probe could not be written,
  // otherwise a path that runs through an ordinary file.
  const std::string folder = readOnly ? locked : mHome + "/file";
  // It used to show "t" for a file that was never written.
  Save(folder + "/t");
  EXPECT_FALSE(std::filesystem::exists(folder + "/t.midicc"));
  EXPECT_EQ(Name(), L"kept *");
  // The stored path must still be the old one with its extension, and not the one that was chosen
  // for the failed save.
  const Vantor::WString kept = ControllerTemplates(GetManager()).GetPath();
  EXPECT_EQ(std::wstring(kept.GetData(), kept.GetSize()), ShellTest::Wide(mHome + "/kept.midicc").GetData());
  // The message is looked for in the editor's own tree, so it has to appear there and not just in
  // a log.
  EXPECT_TRUE(Shows(*editor, L"The template could not be saved"));
  // The checks since the folder was locked are all EXPECTs, which carry on after a failure, so the
  // write permission comes back whether they pass or not.
  chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace Plexa::Testing
