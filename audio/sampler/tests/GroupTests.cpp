/*
 * Tests a sampler group through its editing calls: settings, place in the list, removal, reset,
 * copy and paste, labels, and the parameter pages its class configuration gives it. Edits are
 * checked from several sides: the value read back, the bytes stored under a key, the name of the
 * newest undo step and the record a spy caught. The spy's log is static, so the fixture clears it,
 * and some tests clear it again after their set-up. The last test follows the settings into the
 * switches, sends and descriptions that Refresh derives from them.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/network/ParamTransaction.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/ObjectOf.h"
#include "instrument/engine/ParamFactories.h"

#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

// The choices are template arguments because a Class takes a plain function pointer, which can't
// carry them; each instantiation is a function of its own. Configure runs first, as the two
// assignments override what it set.
template <bool kEnvelopes, bool kXyPad>
void ConfigurePages(Config& config) {
  Configure(config);
  config.envelopesOnByDefault = kEnvelopes;
  config.hasXyPad = kXyPad;
}

/// Two parameters of the product's own on the Main page.
void AddDrive(Config::CustomContext& context, unsigned int page) {
  // One description for the whole process, shared by both parameters, which differ in their keys.
  // The reference retained below keeps it alive when an engine that used it goes.
  static Nodal::Param::Properties& drive =
      *new (Vantor::Heap{}) Nodal::Param::Properties(Vantor::WString(L"Drive"), 0.0f, 1.0f, 0.0f, 0.2f, *Nodal::kAsReal, 3);
  drive.Retain();
  context.allocation.AddParam(context.access, static_cast<std::uint8_t>(page), Vantor::Key32("Drive"), drive);
  context.allocation.AddParam(context.access, static_cast<std::uint8_t>(page), Vantor::Key32("Tone"), drive);
}

void ConfigureCustom(Config& config) {
  Configure(config);
  config.customParameters = &AddDrive;
}

class Groups : public SamplerTest {
 protected:
  Groups() {
    RecordSpy::On<Group::kAddGroup, Group::kSetGroupOutput, Group::kSetGroupIndex, Group::kRemoveGroup,
                  Group::kRestoreGroup>(Component().GetTables());
    // Drops whatever setting up the engine has logged, so a test's first record is its own.
    RecordSpy::Seen().clear();
  }

  GroupImpl& Create() { return GroupImpl::Of(Group::Create(engine)); }

  std::vector<unsigned int> ListedIndices() const {
    std::vector<unsigned int> indices;
    for (const Group& group : Component().GetGroups()) indices.push_back(group.GetIndex());
    return indices;
  }

  /// The group index of each group component in the module's walk, once per run.
  std::vector<unsigned int> ModuleOrder() {
    // A group component's key holds the group index in its upper 16 bits and the component's
    // number, 0 to 3, in the lower ones: 0x10001 is component 1 of group 1. Other keys are
    // skipped. Neighbours of the same group merge into one entry, so a group whose components were
    // not side by side would show up twice.
    std::vector<unsigned int> order;
    for (const Nodal::Component& component : engine.GetComponents()) {
      const std::uint32_t key = component.GetKey().GetValue();
      if ((key & 0xFFFFu) >= 4 || key >> 16 >= 256) continue;
      if (order.empty() || order.back() != key >> 16) order.push_back(key >> 16);
    }
    return order;
  }

  std::vector<unsigned char> Stored(const Group& group, Vantor::Key32 key) const {
    // Nothing stored, an object of another type and an empty array all come back as an empty
    // vector. The bytes are copied out, so the result is not affected by later edits.
    Vantor::Object* stored = nullptr;
    group.GetSettings().GetProperties().OnQueryObject(Vantor::Address::Of<ByteArray>(key), stored);
    if (!stored || !stored->IsA<ByteArray>()) return {};
    const Vantor::Array<unsigned char>& bytes = static_cast<ByteArray&>(*stored).GetValue();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
  }
};

TEST_F(Groups, ANewGroupHasTheDefaultSettings) {
  static Class envelopes(60, L"Env", Vantor::Key32("Env"), 1, L"env", &ConfigurePages<true, false>);
  const Vantor::Reference<TestEngine> other(&MakeEngine(envelopes));
  const Group& plain = FirstGroup();
  const Group& full = *other->GetComponent().GetGroups().begin();
  for (const Group* group : {&plain, &full}) {
    EXPECT_TRUE(group->AuxesEnabled());
    // GetAux packs the on switch into the low byte and the bus into the next one: 6 << 8 is off,
    // bus 6.
    EXPECT_EQ(group->GetAux(0), 6u << 8) << "send 1 off to bus 6";
    EXPECT_EQ(group->GetAux(1), 7u << 8) << "send 2 off to bus 7";
    EXPECT_TRUE(group->SustainEnabled());
    for (std::uint32_t lfo = 0; lfo < 4; ++lfo) EXPECT_EQ(group->GetLfoSyncMode(lfo), 0u);
    EXPECT_EQ(group->GetOutput(), 0u);
    EXPECT_EQ(Text(GetLabel(*group).GetView()), L"Slice 01");
  }
  EXPECT_FALSE(plain.AmpEnvEnabled());
  EXPECT_FALSE(plain.ModEnvSustainEnabled(1));
  EXPECT_TRUE(full.AmpEnvEnabled()) << "envelopes on by default";
  EXPECT_TRUE(full.ModEnvSustainEnabled(0));
  EXPECT_TRUE(full.ModEnvSustainEnabled(1));
  EXPECT_FALSE(plain.IsPendingDeletion());
  EXPECT_TRUE(Stored(plain, Group::kAuxSends).empty()) << "defaults are not stored";
}

TEST_F(Groups, EachSettingIsOneUndoableEditOfItsBytes) {
  GroupImpl& group = FirstGroup();
  const unsigned int steps = network->GetNumItem();
  group.EnableAuxes(false);
  EXPECT_FALSE(group.AuxesEnabled());
  // The first edit stores the whole setting, defaults included: the master switch, then an on byte
  // and a bus byte for each send. Changing send 2 later touches the last two bytes and keeps the
  // others.
  EXPECT_EQ(Stored(group, Group::kAuxSends), (std::vector<unsigned char>{0, 0, 6, 0, 7}));
  group.SetAux(1, true, 3);
  EXPECT_EQ(group.GetAux(1), 1u | 3u << 8);
  EXPECT_EQ(Stored(group, Group::kAuxSends), (std::vector<unsigned char>{0, 0, 6, 1, 3}));
  group.EnableModEnvSustain(1, true);
  // The first byte is a bit set: 1 is the amplitude envelope, 2 its sustain, 8 the sustain of the
  // second modulation envelope. Sustain is on by default, so turning on bit 8 stores 2 | 8; the
  // two edits after it clear 2 and set 1.
  EXPECT_EQ(Stored(group, Group::kEnvelopeSwitches), (std::vector<unsigned char>{2 | 8, 0, 0, 0}));
  group.EnableSustain(false);
  group.EnableAmpEnv(true);
  EXPECT_EQ(Stored(group, Group::kEnvelopeSwitches), (std::vector<unsigned char>{1 | 8, 0, 0, 0}));
  EXPECT_TRUE(group.AmpEnvEnabled());
  EXPECT_FALSE(group.SustainEnabled());
  EXPECT_TRUE(group.ModEnvSustainEnabled(1));
  group.SetLfoSyncMode(2, 5);
  EXPECT_EQ(Stored(group, Group::kLfoSyncModes), (std::vector<unsigned char>{0, 0, 5, 0}));
  EXPECT_EQ(group.GetLfoSyncMode(2), 5u);
  EXPECT_EQ(network->GetNumItem(), steps + 6) << "one step each";
  // Undo takes back the newest edit first: the LFO mode, then the amplitude envelope.
  network->Undo();
  EXPECT_EQ(group.GetLfoSyncMode(2), 0u);
  network->Undo();
  EXPECT_FALSE(group.AmpEnvEnabled());
}

TEST_F(Groups, AShortStoredSettingKeepsTheDefaultsOfTheBytesItLacks) {
  GroupImpl& group = FirstGroup();
  Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{}) ByteArray());
  // Two of the five bytes: master switch off, send 1 on. The bus of send 1 and all of send 2 are
  // missing, so they read as their defaults, 6 and off on 7.
  static_cast<ByteArray&>(*bytes).GetValue().Append(0);
  static_cast<ByteArray&>(*bytes).GetValue().Append(1);
  group.GetSettings().GetProperties().OnStoreObject(Vantor::Address::Of<ByteArray>(Group::kAuxSends), bytes);
  EXPECT_FALSE(group.AuxesEnabled());
  EXPECT_EQ(group.GetAux(0), 1u | 6u << 8);
  EXPECT_EQ(group.GetAux(1), 7u << 8);
}

TEST_F(Groups, OutputsStayOnTheirBusesAndNameTheirChannels) {
  GroupImpl& group = FirstGroup();
  group.SetOutput(3);
  EXPECT_EQ(group.GetOutput(), 3u);
  // Limited to the last bus, not wrapped: 200 modulo 8 would be bus 0. The edit is still recorded.
  group.SetOutput(200);
  EXPECT_EQ(group.GetOutput(), 7u);
  EXPECT_EQ(RecordSpy::Seen(), (std::vector<SeenRecord>{{Group::kSetGroupOutput, 0}, {Group::kSetGroupOutput, 0}}));
  EXPECT_EQ(NewestStep(), L"Set Group Output");
  // The label, unlike SetOutput, takes the bus modulo 8: 9 names bus 1, channels 3+4, where
  // limiting would give 15+16. 255 wraps to 7. Bus b covers channels 2b + 1 and 2b + 2.
  const std::pair<std::uint32_t, const wchar_t*> labels[] = {{0, L"1+2"}, {9, L"3+4"}, {7, L"15+16"}, {255, L"15+16"}};
  for (const auto& [bus, label] : labels) EXPECT_EQ(Text(GetOutputLabel(bus)), label) << bus;
}

TEST_F(Groups, MovingAGroupReordersTheListAndTheModulesComponents) {
  Create();
  GroupImpl& third = Create();
  EXPECT_EQ(ModuleOrder(), (std::vector<unsigned int>{0, 1, 2}));
  // SetIndex takes a position in the list, whereas GetIndex returns the fixed number in the
  // group's component keys. The two are not a pair: after SetIndex(0), GetIndex still gives 2.
  third.SetIndex(0);
  EXPECT_EQ(ListedIndices(), (std::vector<unsigned int>{2, 0, 1}));
  EXPECT_EQ(ModuleOrder(), (std::vector<unsigned int>{2, 0, 1})) << "the module's walk follows the groups";
  EXPECT_EQ(third.GetIndex(), 2u) << "its index names its components";
  third.SetIndex(99);
  EXPECT_EQ(ListedIndices(), (std::vector<unsigned int>{0, 1, 2})) << "past the end: at the end";
  FirstGroup().SetIndex(1);
  EXPECT_EQ(ListedIndices(), (std::vector<unsigned int>{1, 0, 2}));
  EXPECT_EQ(NewestStep(), L"Set Group Index");
  EXPECT_EQ(RecordSpy::Seen().back(), (SeenRecord{Group::kSetGroupIndex, 0}));
}

TEST_F(Groups, TheListsFirstAndLastGroupsAreTheEndsOfItsStoredOrder) {
  // The list's first used to be the group at its highest index.
  GroupImpl& second = Create();
  GroupImpl& third = Create();
  Group& first = FirstGroup();
  const GroupList& groups = Component().GetGroups();
  struct Case {
    const char* move;
    GroupImpl* moved;
    unsigned int to;
    std::vector<unsigned int> listed;
    const Group* first;
    const Group* last;
  };
  // The rows build on each other: the third moves the group that the second put in front, so they
  // can't be reordered or run alone.
  const Case cases[] = {
      {"as made", nullptr, 0, {0, 1, 2}, &first, &third},
      {"the last to the front", &third, 0, {2, 0, 1}, &third, &second},
      {"the first past the end", &third, 99, {0, 1, 2}, &first, &third},
  };
  for (const Case& c : cases) {
    if (c.moved) c.moved->SetIndex(c.to);
    EXPECT_EQ(ListedIndices(), c.listed) << c.move;
    EXPECT_EQ(groups.GetFirstGroup(), c.first) << c.move;
    EXPECT_EQ(groups.GetLastGroup(), c.last) << c.move;
    EXPECT_EQ(groups.GetFirstGroup(), &*groups.begin()) << c.move << ": the walk starts at the first";
  }
}

TEST_F(Groups, ADiscardedGroupLeavesTheNetworkAndWaitsForItsVoices) {
  GroupImpl& second = Create();
  // Creating the second group logged an add; without this clear the comparison below would see two
  // records.
  RecordSpy::Seen().clear();
  // The group leaves the list and the network at once, but the object stays in the discarded list
  // with a choke pending, which is why it can still be queried here. A second Discard adds no undo
  // step and leaves the choke pending, even with false.
  second.Discard(true);
  EXPECT_EQ(NewestStep(), L"Remove Slice");
  EXPECT_EQ(RecordSpy::Seen(), (std::vector<SeenRecord>{{Group::kRemoveGroup, 1}}));
  EXPECT_TRUE(second.IsPendingDeletion());
  EXPECT_TRUE(second.IsChokePending());
  EXPECT_EQ(ListedIndices(), (std::vector<unsigned int>{0}));
  EXPECT_EQ(second.GetList(), &Component().GetDiscardedGroups());
  EXPECT_FALSE(second.GetParameters().IsConnected());
  EXPECT_FALSE(second.GetMatrix().IsConnected());
  EXPECT_EQ(ModuleOrder(), (std::vector<unsigned int>{0}));
  const unsigned int steps = network->GetNumItem();
  second.Discard(false);
  EXPECT_EQ(network->GetNumItem(), steps) << "a discarded group is left alone";
  EXPECT_TRUE(second.IsChokePending());
}

TEST_F(Groups, ResetReturnsEverythingButTheOutputToItsDefaults) {
  GroupImpl& group = FirstGroup();
  // Set to a value other than the default, so that its survival shows; the edits after it each
  // change something that Reset has to put back.
  group.SetOutput(4);
  SetLabel(group, L"Kick");
  group.SetAux(0, true, 2);
  Nodal::SetReal(group.GetParameters(), 2, 0.1f);
  group.GetMatrix().AddConnection({true, kSrcLfo[0], kDstPitch, 0.5f});
  Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, Nodal::VoiceFX::Slot{Vantor::Key32("Any"), true, 0});
  // The set-up edits may have logged records; from here on the log should hold the single restore
  // that Reset makes.
  RecordSpy::Seen().clear();
  group.Reset();
  EXPECT_EQ(NewestStep(), L"Reset Slice");
  EXPECT_EQ(RecordSpy::Seen(), (std::vector<SeenRecord>{{Group::kRestoreGroup, 0}}));
  EXPECT_EQ(group.GetOutput(), 4u);
  EXPECT_EQ(Text(GetLabel(group).GetView()), L"Slice 01");
  EXPECT_EQ(group.GetAux(0), 6u << 8);
  EXPECT_EQ(Nodal::GetReal(group.GetParameters(), 2), Plexa::Engine::AmplitudeToNormal(1.0f));
  EXPECT_EQ(group.GetMatrix().GetNumConnection(), 0u);
  EXPECT_EQ(group.GetVoiceFX().GetNumSlot(), 0u);
}

TEST_F(Groups, APastedBlockCopiesEverythingButTheIndex) {
  GroupImpl& source = FirstGroup();
  source.SetOutput(5);
  SetLabel(source, L"Kick");
  source.SetAux(1, true, 4);
  source.SetLfoSyncMode(1, 2);
  Nodal::SetReal(source.GetParameters(), 3, -0.5f);
  source.GetMatrix().AddConnection({true, kSrcRandom1, kDstAmp, 0.25f});
  const Nodal::VoiceFX::Slot slot{Vantor::Key32("Any"), true, 3};
  // Sets the second slot alone. The slot count below is still 2, because it runs up to the highest
  // slot in use.
  Nodal::VoiceFX::SetSlot(source.GetVoiceFX(), 1, slot);
  GroupImpl& target = Create();
  RecordSpy::Seen().clear();
  // The view points into the temporary that Copy returns, which lives until the end of this
  // statement; storing the view for later use would leave it dangling.
  target.Paste(source.Copy().GetView());
  EXPECT_EQ(RecordSpy::Seen(), (std::vector<SeenRecord>{{Group::kRestoreGroup, 1}}));
  EXPECT_EQ(target.GetIndex(), 1u);
  EXPECT_EQ(target.GetOutput(), 5u);
  EXPECT_EQ(Text(GetLabel(target).GetView()), L"Kick");
  EXPECT_EQ(target.GetAux(1), 1u | 4u << 8);
  EXPECT_EQ(target.GetLfoSyncMode(1), 2u);
  EXPECT_EQ(Nodal::GetReal(target.GetParameters(), 3), -0.5f);
  ASSERT_EQ(target.GetMatrix().GetNumConnection(), 1u);
  EXPECT_EQ(target.GetMatrix().GetConnection(0).source, kSrcRandom1);
  ASSERT_EQ(target.GetVoiceFX().GetNumSlot(), 2u);
  EXPECT_EQ(target.GetVoiceFX().GetSlot(1), slot);
  // Upper half 1 is the target's own index. A paste that carried over the source's keys would give
  // 1 here.
  EXPECT_EQ(target.GetParameters().GetKey(), Vantor::Key32(0x10001u)) << "its own components";

  Vantor::Array<unsigned char> block = source.Copy();
  // The block's first byte is the output. Paste writes it without the limit that SetOutput
  // applies, so 200 reads back as 200 and not as 7.
  block[0] = 200;
  target.Paste(block.GetView());
  EXPECT_EQ(target.GetOutput(), 200u) << "the stored byte as it is";
  target.Paste({});
  EXPECT_EQ(target.GetOutput(), 200u) << "an empty block changes nothing";
}

TEST_F(Groups, LabelsAreStoredClearedAndDefaultToTheNumberedGroupName) {
  Group* tenth = nullptr;
  // Nine more groups after the first make ten, so the newest has index 9. The default name shows
  // the index plus one in two digits.
  for (int i = 1; i < 10; ++i) tenth = &Create();
  ASSERT_EQ(tenth->GetIndex(), 9u);
  EXPECT_EQ(Text(GetLabel(*tenth).GetView()), L"Slice 10");
  GroupImpl& group = FirstGroup();
  SetLabel(group, L"Snare");
  EXPECT_EQ(NewestStep(), L"Set Label");
  EXPECT_EQ(Text(GetLabel(group).GetView()), L"Snare");
  // Two bytes a character, low byte first, with no terminator: five characters make ten bytes.
  EXPECT_EQ(Stored(group, kGroupLabel), (std::vector<unsigned char>{'S', 0, 'n', 0, 'a', 0, 'r', 0, 'e', 0}));
  SetLabel(group, L"");
  EXPECT_EQ(Text(GetLabel(group).GetView()), L"Slice 01");
  SetLabel(group, L"Snare");
  ClearLabel(group);
  EXPECT_EQ(NewestStep(), L"Clear Label");
  EXPECT_EQ(Text(GetLabel(group).GetView()), L"Slice 01");
  EXPECT_TRUE(Stored(group, kGroupLabel).empty());
}

TEST_F(Groups, CreatingAGroupIsRecordedWithItsOwnKey) {
  const unsigned int next = Component().GetNextGroupIndex();
  Group& group = Group::Create(engine);
  EXPECT_EQ(group.GetIndex(), next);
  EXPECT_EQ(Component().GetNextGroupIndex(), next + 1);
  // An add is recorded with -1, where the other records tested here carry the index of their
  // group.
  EXPECT_EQ(RecordSpy::Seen(), (std::vector<SeenRecord>{{Group::kAddGroup, -1}}));
  EXPECT_EQ(ListedIndices().back(), next);
}

TEST_F(Groups, ThePagesFollowTheClassConfiguration) {
  // Static, so that the classes outlive the engines made from them in the loop below.
  static Class plain(61, L"P", Vantor::Key32("P"), 1, L"ppp", &ConfigurePages<false, false>);
  static Class envelopes(62, L"E", Vantor::Key32("E"), 1, L"eee", &ConfigurePages<true, false>);
  static Class pad(63, L"X", Vantor::Key32("X"), 1, L"xxx", &ConfigurePages<false, true>);
  static Class both(64, L"B", Vantor::Key32("B"), 1, L"bbb", &ConfigurePages<true, true>);
  static Class custom(65, L"C", Vantor::Key32("C"), 1, L"ccc", &ConfigureCustom);
  struct Case {
    Class* kind;
    unsigned int main, envelope, xyPad, total;
  };
  // 6 + custom, 2 Engine, 8 Fx, the amplitude envelope, XY, 2 envelopes, 2 LFOs of 4.
  const Case cases[] = {{&plain, 6, 4, 0, 6 + 2 + 8 + 4 + 0 + 8 + 8},
                        {&envelopes, 6, 6, 0, 6 + 2 + 8 + 6 + 0 + 12 + 8},
                        {&pad, 6, 4, 3, 6 + 2 + 8 + 4 + 3 + 8 + 8},
                        {&both, 6, 6, 3, 6 + 2 + 8 + 6 + 3 + 12 + 8},
                        {&custom, 8, 4, 0, 8 + 2 + 8 + 4 + 0 + 8 + 8}};
  for (const Case& test : cases) {
    const Vantor::Reference<TestEngine> made(&MakeEngine(*test.kind));
    const GroupImpl& group = GroupImpl::Of(*made->GetComponent().GetGroups().begin());
    const Nodal::Param::Allocation& allocation = group.GetParameters().GetAllocation();
    const DSP::Integral32* values = allocation.GetValues();
    EXPECT_EQ(allocation.GetCount(), test.total) << test.kind->GetConfig().envelopesOnByDefault;
    EXPECT_EQ(group.GetMainPage().GetSize(), test.main);
    // Pages are views into one value array, so comparing addresses checks where a page starts.
    EXPECT_EQ(group.GetMainPage().GetData(), values);
    EXPECT_EQ(group.GetEnginePage().GetSize(), 2u);
    EXPECT_EQ(group.GetEnginePage().GetData(), values + test.main);
    // The Engine page directly follows Main, so its keys move up with custom parameters: key 6
    // sits at index 6 in the plain class and at 8 in the custom one.
    EXPECT_EQ(allocation.GetKey(test.main), kMainParamIDs[6]);
    EXPECT_EQ(group.GetFxPage().GetSize(), 8u);
    EXPECT_EQ(group.GetAmpEnvPage().GetSize(), test.envelope);
    EXPECT_EQ(group.GetAmpEnvPage().GetData(), group.GetFxPage().GetData() + 8);
    // The size is 3 even for a class without a pad. The page then reads as zeros and takes no room
    // in the array, so callers can index it without asking first.
    EXPECT_EQ(group.GetXyPadPage().GetSize(), 3u);
    if (test.xyPad == 0) {
      const Group::Page xy = group.GetXyPadPage();
      for (unsigned int i = 0; i < xy.GetSize(); ++i) EXPECT_EQ(xy[i].GetBits(), 0u) << "three zeros";
    } else {
      EXPECT_EQ(group.GetXyPadPage()[2].GetFloat(), 0.125f) << "Z";
    }
    for (std::uint32_t j = 0; j < 2; ++j) EXPECT_EQ(group.GetModEnvPage(j).GetSize(), test.envelope);
    for (std::uint32_t m = 0; m < 2; ++m) EXPECT_EQ(group.GetLfoPage(m).GetSize(), 4u);
    EXPECT_EQ(group.GetLfoPage(1).GetData() + 4, values + test.total) << "the LFOs come last";
    // The hold has the set's default: 0 with sustain and release, 0.25 without.
    const float hold = test.envelope == 6 ? 0.0f : 0.25f;
    EXPECT_EQ(group.GetAmpEnvPage()[1].GetFloat(), hold);
    EXPECT_EQ(group.GetModEnvPage(0)[0].GetFloat(), 0.25f) << "a modulation attack";
    // Skips Engine and Fx to the last value of the amplitude envelope. Its key is the same in the
    // short and the long set, at index 19 for the plain class and 21 with envelopes.
    EXPECT_EQ(allocation.GetKey(group.GetEngineStart() + 2 + 8 + test.envelope - 1), kAmpEnvParamIDs[5]);
  }
}

TEST_F(Groups, ParametersChangeTheirPagesDirtyBits) {
  const Nodal::Param::Allocation& allocation = FirstGroup().GetParameters().GetAllocation();
  // The bits do not match the pages one to one. Main's values 2 to 5 have a bit of their own,
  // while 0 and 1 share theirs with the Engine page at 6 and 7. Then come eight Fx values with 4
  // and four amplitude envelope values with 8.
  const std::uint8_t expected[] = {1, 1, 2, 2, 2, 2, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8};
  for (unsigned int i = 0; i < sizeof expected; ++i) EXPECT_EQ(allocation.GetPageMask(i), expected[i]) << i;
  EXPECT_EQ(allocation.GetPageMask(20), 32u) << "the first modulation envelope";
  EXPECT_EQ(allocation.GetPageMask(allocation.GetCount() - 1), 64u) << "the last LFO";
  const Vantor::Key32 keys[] = {kMainParamIDs[0], kMainParamIDs[1], kMainParamIDs[2], kMainParamIDs[3],
                                kMainParamIDs[4], kMainParamIDs[5], kMainParamIDs[6], kMainParamIDs[7]};
  for (unsigned int i = 0; i < 8; ++i) EXPECT_EQ(allocation.GetKey(i), keys[i]);
  // Index 24 begins the second modulation envelope, whose keys start at 6. The short set leaves
  // out 9 and 10 but keeps 11, so position and key number don't run in step.
  const Vantor::Key32 envelope[] = {kModEnvParamIDs[6], kModEnvParamIDs[7], kModEnvParamIDs[8], kModEnvParamIDs[11]};
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(allocation.GetKey(24 + i), envelope[i]) << "without sustain and release";
  EXPECT_EQ(allocation.GetKey(allocation.GetCount() - 1), kLfoParamIDs[7]);
}

TEST_F(Groups, TheRefreshTurnsTheSettingsIntoSwitchesSendsAndSpeedDescriptions) {
  GroupImpl& group = FirstGroup();
  const Global& tables = Component().GetTables();
  const Nodal::Param::Allocation& allocation = group.GetParameters().GetAllocation();
  // The checks below read derived state, so Refresh is called after each batch of edits.
  group.Refresh();
  EXPECT_FALSE(group.IsSendOn(0));
  EXPECT_EQ(allocation.GetDescription(4).GetFlags(), 2u) << "an unused send is hidden";
  // Subtracting the start of the values turns a page pointer into a parameter index; in an LFO
  // page +2 is the speed and +3 the multiplier. Descriptions are compared by address: a parameter
  // must point at the shared one from the tables, not at an equal copy.
  EXPECT_EQ(&allocation.GetDescription(group.GetLfoPage(0).GetData() - allocation.GetValues() + 2),
            &tables.GetDescription(Global::kFreeSpeed));
  group.SetAux(0, true, 2);
  group.SetAux(1, true, 3);
  group.EnableAmpEnv(true);
  group.EnableModEnvSustain(1, true);
  group.SetLfoSyncMode(1, 1);
  group.Refresh();
  EXPECT_TRUE(group.IsSendOn(0));
  EXPECT_EQ(group.GetSendBus(0), 2u);
  EXPECT_EQ(group.GetSendBus(1), 3u);
  EXPECT_EQ(group.GetBlockBits() & (GroupImpl::kBlockSend1 | GroupImpl::kBlockSend2),
            GroupImpl::kBlockSend1 | GroupImpl::kBlockSend2);
  // Turning the send on raises the flags from 2 to 3, so bit 0 is what makes it visible.
  EXPECT_EQ(allocation.GetDescription(4).GetFlags(), 3u);
  EXPECT_TRUE(group.IsAmpEnvOn());
  EXPECT_TRUE(group.IsAmpSustainOn());
  EXPECT_FALSE(group.IsModEnvSustainOn(0));
  EXPECT_TRUE(group.IsModEnvSustainOn(1));
  EXPECT_NE(group.GetTriggerFlags() & GroupImpl::kTriggerAmpEnv, 0);
  const unsigned int second = static_cast<unsigned int>(group.GetLfoPage(1).GetData() - allocation.GetValues());
  EXPECT_EQ(group.GetLfo(1).syncMode, 1u);
  EXPECT_EQ(&allocation.GetDescription(second + 2), &tables.GetDescription(Global::kSyncedSpeed));
  EXPECT_EQ(&allocation.GetDescription(second + 3), &tables.GetDescription(Global::kMult));
  // The LFO pages are adjacent, so the value before the second page is the first LFO's multiplier.
  EXPECT_EQ(allocation.GetDescription(second - 1).GetFlags(), 2u) << "a free LFO's multiplier is hidden";

  // The master switch overrides the sends: both go off, their block bits clear and the bus reads
  // 0, although neither send was switched off by SetAux.
  group.EnableAuxes(false);
  group.SetLfoSyncMode(1, 0);
  group.Refresh();
  EXPECT_FALSE(group.IsSendOn(0));
  EXPECT_FALSE(group.IsSendOn(1));
  EXPECT_EQ(group.GetSendBus(1), 0u);
  EXPECT_EQ(group.GetBlockBits() & (GroupImpl::kBlockSend1 | GroupImpl::kBlockSend2), 0);
  EXPECT_EQ(&allocation.GetDescription(second + 2), &tables.GetDescription(Global::kFreeSpeed));
  EXPECT_EQ(allocation.GetDescription(second + 3).GetFlags(), 2u);
}

}  // namespace
}  // namespace Sampler::Testing
