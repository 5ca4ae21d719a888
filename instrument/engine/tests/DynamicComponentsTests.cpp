/*
 * Enables, disables, saves and reloads components that an engine module holds under a pair of type
 * key and instance key. Each test edits the engine, then looks at the component found for a pair,
 * the order of the component list, the undo history or the bytes of the chunk. The chunk lists the
 * keys of the dynamic components in the standard component's block, and their own blocks follow,
 * so reading has to keep keys and blocks in step. Undo, clearing and loading can replace
 * components, so the tests look them up again instead of using old references.
 */
#include "instrument/engine/Callback.h"
#include "instrument/engine/ModulePrivate.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/Unknown.h"
#include "instrument/engine/tests/EngineTesting.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

const Vantor::Key32 kPartKey = Part::kObjectType.GetKey();

class DynamicTest : public EngineTest {
 protected:

  // The cast holds only for kPartKey, whose components are Parts; a type that nobody makes comes
  // back as Unknown.
  Part& Enable(std::uint32_t instance) {
    return static_cast<Part&>(engine.EnableComponent2(kPartKey, Vantor::Key32(instance)));
  }
  // The newest finished step is the item one older than the current one, so an edit must have been
  // filed before this is called.
  std::wstring Newest() const {
    return Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }
  // Collects addresses in the order the engine iterates; they are good only while the components
  // live.
  std::vector<const Nodal::Component*> List() const {
    std::vector<const Nodal::Component*> list;
    for (const Nodal::Component& component : engine.GetComponents()) list.push_back(&component);
    return list;
  }
  /// The module chunk as it is saved.
  std::string Chunk() const {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    engine.OnEncodeChunk(encoder);
    return Nodal::Testing::Bytes(bytes.GetView());
  }
  // The chunk is read under the version the test class has now. The error text is not looked at;
  // tests judge a load by what the engine holds afterwards.
  void Read(const std::string& chunk) {
    Vantor::Data::Decoder decoder(Nodal::Testing::View(chunk));
    Vantor::WString error;
    engine.OnDecodeChunk(kTestClass.GetChunkVersion(), decoder, false, error);
  }

 private:
  // The engine belongs to the base fixture, so the factory is built after it and destroyed before
  // it, and the log it is given outlives it.
  PartFactory mFactory{engine.log};
};

TEST_F(DynamicTest, EnablingAPairTwiceGivesTheSameComponentAndOneUndoStep) {
  const unsigned int items = network->GetNumItem();
  Part& part = Enable(7);
  EXPECT_EQ(Newest(), L"Enable Part");
  EXPECT_EQ(&Enable(7), &part);
  // Two calls but one new item: the second Enable found the pair in place and filed nothing.
  EXPECT_EQ(network->GetNumItem(), items + 1);
  EXPECT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(7u)), &part);
  EXPECT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(8u)), nullptr);
  ASSERT_EQ(engine.GetDynamicComponents().GetSize(), 1u);
  // The type key fills the upper 32 bits and the instance key the lower, so components of one type
  // sort by instance.
  EXPECT_EQ(engine.GetDynamicComponents()[0].key, (std::uint64_t{kPartKey.GetValue()} << 32) | 7u);
}

TEST_F(DynamicTest, DynamicComponentsFollowTheStaticOnesInAscendingKeyOrder) {
  Part& first = engine.AddPart(1, 0);
  Part& nine = Enable(9);
  Part& three = Enable(3);
  Part& last = engine.AddPart(2, 0);
  // Enabled in the order 9, 3, 5 with a static part added in between, so neither the order of the
  // calls nor that of the keys alone would give the expected list.
  Enable(5);
  const std::vector<const Nodal::Component*> list = List();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], &engine.GetStandardComponent());
  EXPECT_EQ(list[1], &first);
  EXPECT_EQ(list[2], &last);
  EXPECT_EQ(list[3], &three);
  EXPECT_EQ(list[5], &nine);
}

TEST_F(DynamicTest, AmongEqualPrioritiesDynamicComponentsRunFirstEachTableFromItsEnd) {
  engine.AddPart(1, 0);
  engine.AddPart(2, 0);
  Enable(10);
  Enable(20);
  engine.ForceActive(true);
  network->Refresh();
  ProcessNetwork(*network, 16);
  // The dynamic table holds 10, 20 and is walked from its end, giving 20, 10; the static parts 1,
  // 2 follow the same way as 2, 1.
  EXPECT_EQ(engine.log, (std::vector<int>{20, 10, 2, 1}));
}

TEST_F(DynamicTest, DisablingIsUndoneWithTheComponentsState) {
  Part& part = Enable(4);
  // Written straight to the component and not an undo step of its own, so the value can come back
  // only if disabling recorded the state.
  part.value = 55;
  engine.DisableComponent2(kPartKey, Vantor::Key32(4u));
  EXPECT_EQ(Newest(), L"Disable Part");
  EXPECT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(4u)), nullptr);
  EXPECT_EQ(List().size(), 1u);
  network->Undo();
  // Looked up again, because the reference from before the disable need not name a living
  // component.
  auto* back = static_cast<Part*>(engine.QueryComponent(kPartKey, Vantor::Key32(4u)));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, 55) << "restored from the recorded block";
  network->Redo();
  EXPECT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(4u)), nullptr);
  engine.DisableComponent2(kPartKey, Vantor::Key32(4u));  // absent: nothing
}

TEST_F(DynamicTest, UndoingAnEnableRemovesTheComponentAndRedoBringsItBack) {
  Enable(6);
  network->Undo();
  EXPECT_TRUE(engine.GetDynamicComponents().Empty());
  network->Redo();
  EXPECT_NE(engine.QueryComponent(kPartKey, Vantor::Key32(6u)), nullptr);
}

TEST_F(DynamicTest, ClearingIsOneUndoStepAndClearingNothingRecordsNothing) {
  const unsigned int items = network->GetNumItem();
  engine.ClearDynamicComponents();
  EXPECT_EQ(network->GetNumItem(), items) << "the network files no edit that changed nothing";
  // Two components with different values: one undo has to bring back both, each with its own.
  Enable(1).value = 1;
  Enable(2).value = 2;
  engine.ClearDynamicComponents();
  EXPECT_EQ(Newest(), L"Clear Components");
  EXPECT_TRUE(engine.GetDynamicComponents().Empty());
  EXPECT_EQ(List().size(), 1u);
  network->Undo();
  ASSERT_EQ(engine.GetDynamicComponents().GetSize(), 2u);
  // Index 1 is instance 2, since the table is in ascending key order.
  EXPECT_EQ(static_cast<Part&>(*engine.GetDynamicComponents()[1].value.component).value, 2);
}

TEST_F(DynamicTest, VariablesReachTheDynamicComponentsToo) {
  Part& part = Enable(3);
  network->SetVariable(Vantor::Key32(0xF1036873u), DSP::Integral32(96000.0f));
  ASSERT_FALSE(part.variables.empty());
  // Only the key of the latest entry is checked, not the value that came with it.
  EXPECT_EQ(part.variables.back().first, 0xF1036873u);
}

TEST_F(DynamicTest, TheChunkBringsBackTheListedComponentsWithTheirState) {
  Enable(1).value = 11;
  Enable(2).value = 22;
  // Saved before clearing, so the load has to create both components again and then fill them.
  const std::string saved = Chunk();
  engine.ClearDynamicComponents();
  Read(saved);
  auto* one = static_cast<Part*>(engine.QueryComponent(kPartKey, Vantor::Key32(1u)));
  auto* two = static_cast<Part*>(engine.QueryComponent(kPartKey, Vantor::Key32(2u)));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->value, 11);
  EXPECT_EQ(two->value, 22) << "read from the block after the first dynamic one";
  // Saving again gives the same bytes, so neither the keys nor the order changed on the way.
  EXPECT_EQ(Chunk(), saved);
}

TEST_F(DynamicTest, AnUnknownComponentKeepsItsBytesAndItsKeysThroughLoadAndSave) {
  // Filed under its generic class key it used to come back under another
  // component key at the next save, and so lost its type.
  RegisterCallback(nullptr);
  // Type key above, instance key below, the same layout as in the engine's table.
  const std::uint64_t key = (std::uint64_t{0xABCD0123u} << 32) | 0x55u;
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  {
    // The standard block is encoded into its own array because its size has to be written in front
    // of it.
    Vantor::Array<unsigned char> standard;
    Vantor::Data::Encoder block(standard);
    Vantor::Data::Detail::EncodeArgumentsR(block, std::uint8_t{0}, std::uint8_t{0}, 77u, std::uint16_t{0},
                                           std::uint16_t{1}, key);
    Vantor::Data::Detail::EncodeArgumentsR(encoder, standard.GetSize(), std::uint16_t{2});
    encoder.Write(standard.GetData(), standard.GetSize());
    // The unknown component's block: its size of 3, a 16-bit number that must survive as well,
    // then the three bytes.
    Vantor::Data::Detail::EncodeArgumentsR(encoder, 3u, std::uint16_t{9});
    encoder.Write("xyz", 3);
  }
  const std::string saved = Nodal::Testing::Bytes(bytes.GetView());
  // No type is known for this key, so the engine has to keep the bytes as they are instead of
  // decoding them.
  Read(saved);
  Nodal::Component* found = engine.QueryComponent(Vantor::Key32(0xABCD0123u), Vantor::Key32(0x55u));
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(found->IsA<Unknown>());
  EXPECT_EQ(Nodal::Testing::Bytes(static_cast<Unknown&>(*found).GetBytes().GetView()), "xyz");
  // Compared as hex, so a mismatch can be read in the test output.
  EXPECT_EQ(Nodal::Testing::Hex(Nodal::Testing::View(Chunk())), Nodal::Testing::Hex(bytes.GetView()));
  engine.ClearDynamicComponents();
  Read(saved);
  EXPECT_EQ(Chunk(), saved) << "a second load and save keeps it as it is";
}

TEST_F(DynamicTest, AComponentNobodyMakesStandsInAsUnknownWithTheInstanceKey) {
  Nodal::Component& made = engine.EnableComponent2(Vantor::Key32(0x1234u), Vantor::Key32(0x99u));
  ASSERT_TRUE(made.IsA<Unknown>());
  EXPECT_EQ(made.GetKey(), Vantor::Key32(0x99u));
  // The two keys stay apart: GetKey gives the instance and GetComponentKey the type that was asked
  // for. Both are needed to save the component under the same pair.
  EXPECT_EQ(static_cast<Unknown&>(made).GetComponentKey(), Vantor::Key32(0x1234u));
  EXPECT_EQ(Newest(), L"Enable ") << "an unknown type has no class name";
}

/// A static component whose decode enables and disables dynamic components,
/// as a derived engine's component may while its module's chunk is read.
class Enabler final : public Nodal::Component {
  VANTOR_OBJECT_CLASS(Enabler, Nodal::Component, "Plexa::Engine::Testing::Enabler")

  Enabler(Nodal::Core::Access& access) : Component(access, Vantor::Key32(0xE0u), kPersistent) {}

  void OnReset() override {}
  // Reads nothing from the decoder, which matches OnEncode writing nothing, so the hook cannot
  // shift the blocks after it.
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {
    if (onDecode) onDecode();
  }
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 1; }

  // Empty until a test sets it; OnDecode checks first, because calling an empty std::function
  // throws.
  std::function<void()> onDecode;
};

TEST_F(DynamicTest, WhatADecodeEnablesAndDisablesIsSettledWhenTheChunkEnds) {
  Enabler& enabler = Make<Enabler>(engine.Edit());
  // Static components come before the dynamic ones in the chunk, so the hook runs while the blocks
  // of 1 and 2 are still to be read.
  engine.RegisterStaticComponent_(enabler);
  Enable(1).value = 11;
  Enable(2).value = 22;
  // Holds instances 1 and 2 only; 3 and 4 appear during the load and have no block in it.
  const std::string saved = Chunk();
  Part* added = nullptr;
  // Starts as true, so the false expected later also proves that the hook ran.
  bool addedPersistentWhileReading = true;
  enabler.onDecode = [&] {
    // The block of 1 is still ahead in the chunk. If 1 vanished from the list at once, the next
    // component would be given its block and 2 would read 11 instead of 22.
    engine.DisableComponent2(kPartKey, Vantor::Key32(1u));
    added = &Enable(3);
    addedPersistentWhileReading = added->IsPersistent();
    Enable(4);
    engine.DisableComponent2(kPartKey, Vantor::Key32(4u));
  };
  Read(saved);
  EXPECT_FALSE(engine.IsDecoding());
  EXPECT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(1u)), nullptr) << "disabled while reading: gone at the end";
  EXPECT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(4u)), nullptr) << "enabled, then disabled: gone";
  auto* two = static_cast<Part*>(engine.QueryComponent(kPartKey, Vantor::Key32(2u)));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->value, 22) << "the blocks stayed in step";
  ASSERT_EQ(engine.QueryComponent(kPartKey, Vantor::Key32(3u)), added);
  EXPECT_FALSE(addedPersistentWhileReading) << "the chunk holds no block for it";
  // Once the load is over the component counts as persistent, so the next save includes it.
  EXPECT_TRUE(added->IsPersistent());
  Vantor::Object* pending = nullptr;
  // The record of pending changes exists only during a load, so the query must leave the pointer
  // null.
  engine.OnQueryObject(Vantor::Address::Of<Module::Private::PendingComponents>(Vantor::Key32()), pending);
  EXPECT_EQ(pending, nullptr);
}

}  // namespace
}  // namespace Plexa::Engine::Testing
