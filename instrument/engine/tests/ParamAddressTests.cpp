/*
 * Checks addresses that name a parameter by a component key, a parameter key and a path of module
 * uids, and the references that such addresses resolve to. The fixture builds a root, a child and
 * a grandchild. Tests add parameter sets to them, create addresses relative to a chosen root, and
 * then resolve, encode or compare the result. Failed lookups yield shared null objects, so many
 * checks compare object identity instead of testing for a null pointer. Further tests cover
 * conversion between normalised and real values, the lifetime and audio-thread cost of a
 * reference, and scopes that set the root for nested references.
 */
#include "instrument/engine/NestedParamRef.h"
#include "instrument/engine/ParamAddress.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/engine/tests/EngineTesting.h"

#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "framework/testing/AudioThreadCounter.h"

#include <cmath>
#include <string>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

using Nodal::Param::Allocation;
using Nodal::Param::Component;
using Nodal::Param::Properties;
using Nodal::Testing::Hex;

/// A root engine with a child (uid 11) and a grandchild (uid 22) below it,
/// each module with parameter components the tests add.
class ParamAddressTest : public EngineTest {
 protected:
  // The uids differ so that a path shows which module each entry came from and in what order.
  ParamAddressTest() {
    child.SetUID(11);
    grandchild.SetUID(22);
    child.Attach(engine.Edit());
    grandchild.Attach(child.Edit());
  }

  /// A parameter component of module with one real parameter (-24 to 24)
  /// per key, in order.
  static Component& AddSet(TestEngine& module, Vantor::Key32 key, std::vector<Vantor::Key32> params) {
    Component& set = Make<Component>(module.Edit(), key);
    // The allocation is sized for the number of keys up front, and a parameter's index is its
    // position in the list. Populate follows the loop, so the component receives a complete set.
    Vantor::Reference<Allocation> allocation(new (Vantor::Heap{}) Allocation(static_cast<unsigned int>(params.size())));
    for (const Vantor::Key32 param : params)
      allocation->AddParam(module.Edit(), 1, param,
                           *new (Vantor::Heap{}) Properties(L"P", -24.0f, 24.0f, 0.0f, 0.0f, *Nodal::kAsReal, 0));
    set.Populate(module.Edit(), *allocation);
    return set;
  }

  // Gives the encoded bytes as hex text, so that a mismatch in the layout is readable in the test
  // output.
  static std::string Encoded(const ParamAddress& address) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    address.Encode(encoder);
    return Hex(bytes.GetView());
  }

  // Copies the path into a vector, which can be compared with a literal list and printed on
  // failure.
  static std::vector<std::uint32_t> Path(const ParamAddress& address) {
    return {address.GetModuleID().begin(), address.GetModuleID().end()};
  }

  // Both modules are built before the constructor body runs, from the network that the base
  // fixture already holds.
  TestEngine& child = Make<TestEngine>(*network);
  TestEngine& grandchild = Make<TestEngine>(*network);
};

constexpr Vantor::Key32 kFilter{"Filter"};
constexpr Vantor::Key32 kCutoff{"Cutoff"};
constexpr Vantor::Key32 kResonance{"Resonance"};

TEST_F(ParamAddressTest, AParameterOfTheRootHasAnEmptyPathAndLocatesThroughTheRootsComponents) {
  Component& set = AddSet(engine, kFilter, {kCutoff, kResonance});
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(engine, set, 1);
  EXPECT_TRUE(Path(*address).empty());
  // The identifier carries the component key in its low 32 bits and the parameter key in its high
  // 32 bits, as the decoding cases further down show. The arguments here are in the order
  // component, parameter.
  EXPECT_EQ(address->GetParamID(), MakeParamID(kFilter, kResonance));
  EXPECT_TRUE(address->Validate(engine));
  EXPECT_EQ(address->LocateParameterSet(engine), &set);
  const ParamRef ref = address->Locate(engine);
  EXPECT_EQ(&ref.GetAllocation(), &set.GetAllocation());
  EXPECT_EQ(ref.GetIndex(), 1u);
  // The pointer leads straight into the allocation's value array, so a reference reads the live
  // value and not a copy.
  EXPECT_EQ(ref.GetValuePointer(), set.GetAllocation().GetValues() + 1);
}

TEST_F(ParamAddressTest, AnAddressTwoLevelsDownRecordsTheTargetsUidFirstAndSurvivesItsEncoding) {
  Component& set = AddSet(grandchild, kFilter, {kCutoff});
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(engine, set, 0);
  // The path runs from the module that owns the set up towards the root. The root's own uid is
  // left out, which is why an address is only meaningful together with the root it was made for.
  EXPECT_EQ(Path(*address), (std::vector<std::uint32_t>{22, 11}));
  EXPECT_TRUE(address->Validate(engine));
  EXPECT_EQ(&address->Locate(engine).GetAllocation(), &set.GetAllocation());
  // Below the child the path is one uid shorter; from the child the full path leads nowhere.
  EXPECT_EQ(Path(*ParamAddress::Create(child, set, 0)), (std::vector<std::uint32_t>{22}));
  EXPECT_FALSE(address->Validate(child));
  // A failed lookup returns a reference equal in its allocation to a default-constructed one, so
  // the caller can still use it without a null check.
  EXPECT_EQ(&address->Locate(child).GetAllocation(), &ParamRef().GetAllocation());

  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  address->Encode(encoder);
  Vantor::Data::Decoder decoder(bytes.GetView());
  // The version is not part of the encoded bytes, so the caller has to pass it. Version 2 is the
  // layout that Encode writes; here it takes 4 + 4 + 1 + 2 * 4 = 17 bytes, and AtEnd confirms that
  // none are left over.
  const Vantor::Reference<ParamAddress> decoded = ParamAddress::Decode(decoder, 2);
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_TRUE(*decoded == *address);
  EXPECT_TRUE(decoded->Validate(engine));
}

TEST_F(ParamAddressTest, AComponentOutsideTheRootGetsTheNullContentAndNeverValidates) {
  TestEngine& stranger = Make<TestEngine>(*network);
  stranger.SetUID(33);
  // The stranger hangs from the network's root beside the engine, so walking up from it does not
  // meet the engine.
  stranger.Attach(network->GetRoot().GetAccess(stranger.Edit()));
  Component& set = AddSet(stranger, kFilter, {kCutoff});
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(engine, set, 0);
  // Creation does not fail visibly: it gives an address with 5381 in both halves of the identifier
  // and an empty path. An empty path alone is no sign of failure, since parameters of the root
  // have one too; Validate tells them apart.
  EXPECT_EQ(address->GetParamID(), (std::uint64_t{5381} << 32) | 5381u);
  EXPECT_TRUE(Path(*address).empty());
  EXPECT_FALSE(address->Validate(engine));
  EXPECT_TRUE(*address == *Vantor::Reference<ParamAddress>()) << "the null address's content";
}

TEST_F(ParamAddressTest, AOneLevelAddressEncodesToThirteenBytes) {
  Component& set = AddSet(child, kFilter, {kCutoff});
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(engine, set, 0);
  // Spells a value low byte first, independently of the machine's byte order: 11 becomes the bytes
  // 0B 00 00 00.
  const auto little = [](std::uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return Hex({bytes, 4});
  };
  // The layout is component key (4 bytes), parameter key (4), number of uids (1) and then 4 bytes
  // per uid, so one level gives 13. The null address below takes 9, with a count of zero.
  EXPECT_EQ(Encoded(*address), little(kFilter.GetValue()) + little(kCutoff.GetValue()) + "01" + little(11));
  EXPECT_EQ(Encoded(*Vantor::Reference<ParamAddress>()), little(5381) + little(5381) + "00");
}

TEST(ParamAddressDecode, EachVersionConsumesItsSizeAndNoTruncationReadsPastTheEnd) {
  // Version 2 with a path of two uids: 9 + 8 bytes.
  std::vector<unsigned char> two = {1, 0, 0, 0, 2, 0, 0, 0, 2, 7, 0, 0, 0, 8, 0, 0, 0};
  // One encoded input with the version to read it as, the number of bytes that should be used up,
  // and the content that should result.
  struct Case {
    unsigned int version;
    std::vector<unsigned char> bytes;
    std::size_t consumed;
    std::uint64_t paramId;
    std::vector<std::uint32_t> path;
  };
  const std::uint64_t empty = (std::uint64_t{5381} << 32) | 5381u;
  // Version 0 takes 32 bytes and yields the null content whatever they hold. Version 1 takes 16:
  // one uid, the component key, four ignored bytes and the parameter key, so the trailing 0x55
  // stays unread. Version 2 depends on its count byte. The unknown version 3 consumes nothing and
  // gives the null content without marking the decoder as failed.
  const std::vector<Case> cases = {
      {0, std::vector<unsigned char>(40, 0xAB), 32, empty, {}},
      {1, {9, 0, 0, 0, 3, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 4, 0, 0, 0, 0x55}, 16, (std::uint64_t{4} << 32) | 3u, {9}},
      {2, two, 17, (std::uint64_t{2} << 32) | 1u, {7, 8}},
      {3, two, 0, empty, {}},
  };
  for (const Case& c : cases) {
    Vantor::Data::Decoder decoder(c.bytes.data(), c.bytes.data() + c.bytes.size());
    const Vantor::Reference<ParamAddress> address = ParamAddress::Decode(decoder, c.version);
    EXPECT_FALSE(decoder.IsFailed()) << c.version;
    // Measured from what the decoder has left, so a version that reads too much or too little
    // shows up even when its content is right.
    EXPECT_EQ(c.bytes.size() - decoder.GetRemaining(), c.consumed) << c.version;
    EXPECT_EQ(address->GetParamID(), c.paramId) << c.version;
    EXPECT_EQ(std::vector<std::uint32_t>(address->GetModuleID().begin(), address->GetModuleID().end()), c.path)
        << c.version;
    // Cut short anywhere, the data gives an address that names nothing, read
    // from a heap copy of exactly the remaining bytes, so that the sanitizer
    // sees any read past them.
    for (std::size_t length = 0; length < c.consumed; ++length) {
      std::vector<unsigned char> cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(length));
      // At length zero both pointers are equal, which covers decoding from no data at all. Version
      // 3 has nothing to cut, so the loop does not run for it.
      Vantor::Data::Decoder short_(cut.data(), cut.data() + cut.size());
      const Vantor::Reference<ParamAddress> partial = ParamAddress::Decode(short_, c.version);
      EXPECT_TRUE(short_.IsFailed()) << c.version << " cut at " << length;
      // Nothing read before the cut may leak into the result. With 16 of version 2's 17 bytes,
      // both keys and the uid 7 have arrived whole, yet the address must still have the null
      // identifier and an empty path.
      EXPECT_EQ(partial->GetParamID(), empty) << c.version << " cut at " << length;
      EXPECT_TRUE(partial->GetModuleID().Empty()) << c.version << " cut at " << length;
    }
  }
}

TEST(ParamAddressEquality, PathsAndBothKeysDecide) {
  // The bytes are a by-value parameter and are gone when the lambda returns, so the comparisons
  // below also rely on the address keeping its own copy of the path.
  const auto decode = [](std::vector<unsigned char> bytes) {
    Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    return ParamAddress::Decode(decoder, 2);
  };
  // The reference address: component key 1, parameter key 2 and the path {7}. Other rows change
  // one part of it; the path {7, 7} would pass for equal if only the shared length were compared.
  const auto a = decode({1, 0, 0, 0, 2, 0, 0, 0, 1, 7, 0, 0, 0});
  struct Case {
    std::vector<unsigned char> other;
    bool equal;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0, 0, 2, 0, 0, 0, 1, 7, 0, 0, 0}, true},              // another object, same content
      {{1, 0, 0, 0, 2, 0, 0, 0, 2, 7, 0, 0, 0, 7, 0, 0, 0}, false},  // same keys, a longer path
      {{1, 0, 0, 0, 2, 0, 0, 0, 0}, false},                          // same keys, no path
      {{1, 0, 0, 0, 2, 0, 0, 0, 1, 8, 0, 0, 0}, false},              // another uid
      {{1, 0, 0, 0, 3, 0, 0, 0, 1, 7, 0, 0, 0}, false},              // another parameter
      {{9, 0, 0, 0, 2, 0, 0, 0, 1, 7, 0, 0, 0}, false},              // another component
  };
  for (const Case& c : cases) {
    const auto other = decode(c.other);
    EXPECT_EQ(*a == *other, c.equal) << Hex({c.other.data(), static_cast<unsigned int>(c.other.size())});
    // Comparing the other way round matters for paths of different length, where either side may
    // be the shorter one.
    EXPECT_EQ(*other == *a, c.equal);
  }
}

// Locate goes on to the second set when the first has the key but lacks the parameter.
// LocateParameterSet stops at the first set with the key, and Validate judges by that one. A false
// Validate therefore does not prove that Locate finds nothing.
TEST_F(ParamAddressTest, WithTwoSetsOfOneKeyLocateLooksFurtherThanValidate) {
  Component& first = AddSet(engine, kFilter, {kCutoff});
  Component& second = AddSet(engine, kFilter, {kResonance});
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(engine, second, 0);
  EXPECT_EQ(&address->Locate(engine).GetAllocation(), &second.GetAllocation());
  EXPECT_FALSE(address->Validate(engine)) << "only the first set of the key decides";
  EXPECT_EQ(address->LocateParameterSet(engine), &first);
  EXPECT_TRUE(ParamAddress::Create(engine, first, 0)->Validate(engine));
}

TEST_F(ParamAddressTest, AParameterNotThereLocatesTheNullComponentsSlot) {
  Component& filter = AddSet(engine, kFilter, {kCutoff});
  Component& other = AddSet(child, Vantor::Key32("Other"), {kCutoff});
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(engine, other, 0);
  // Establishes that the address was good beforehand, so the failures below come from the
  // detaching alone.
  EXPECT_TRUE(address->Validate(engine));
  other.Nodal::Component::Detach(child.Edit());
  const ParamRef ref = address->Locate(engine);
  EXPECT_FALSE(address->Validate(engine));
  EXPECT_EQ(address->LocateParameterSet(engine), nullptr);
  EXPECT_EQ(&ref.GetAllocation(), Vantor::Detail::NullInstance<Allocation>::instance);
  EXPECT_EQ(&ref.GetProperties(), Vantor::Detail::NullInstance<Properties>::instance);
  // Index 0 is also a valid position, so a miss has to be recognised by the null allocation and
  // not by the index.
  EXPECT_EQ(ref.GetIndex(), 0u);
  // Here the component exists but has no such parameter. The lookup right after it, with the same
  // component key and an existing parameter, shows that the set itself can be found.
  EXPECT_EQ(ParamRef::Locate(engine, MakeParamID(kFilter, kResonance)).GetIndex(), 0u);
  EXPECT_EQ(&ParamRef::Locate(engine, MakeParamID(kFilter, kCutoff)).GetAllocation(),
            &filter.GetAllocation());
}

using Normalisers = Nodal::Testing::DocumentTest;

// Discrete values are minimum + normal * span, rounded with ties to even: 0.625 * 4 = 2.5 gives 2,
// while 0.875 * 4 = 3.5 gives 4. Real values follow the same line without rounding or limits, so
// 1.5 on -24 to 24 gives -24 + 72 = 48, above the maximum.
TEST_F(Normalisers, DiscreteRoundsHalvesToEvenRealIsNotClampedAndAZeroSpanIsZero) {
  const Properties discrete(L"Steps", 0, 4, 0, 0);
  const Properties real(L"Gain", -24.0f, 24.0f, 0.0f, 0.0f, *Nodal::kAsReal, 0);
  Vantor::Array<Vantor::WString> one;
  one.Append(Vantor::WString(L"Only"));
  const Properties single(L"Mode", std::move(one), 0u, 0);
  const Properties fixed(L"Fixed", 3.0f, 3.0f, 0.0f, 3.0f, *Nodal::kAsReal, 0);
  const Properties toggle(L"On", false, 0);

  // One conversion from a normalised position to a stored value. The value type holds either an
  // integer or a float, so the constructor argument in each row selects which.
  struct ToValue {
    const Properties* properties;
    float normal;
    DSP::Integral32 value;
  };
  // The 1e30 row needs saturation, because converting a float outside the integer's range is
  // undefined in C++. The toggle turns on only above one half: 0.5 is a tie and rounds to the even
  // 0, 0.51 rounds to 1.
  const ToValue toValues[] = {
      {&discrete, 0.5f, DSP::Integral32(2)},       {&discrete, 0.625f, DSP::Integral32(2)},
      {&discrete, 0.875f, DSP::Integral32(4)},     {&discrete, 1e30f, DSP::Integral32(INT32_MAX)},
      {&real, 0.25f, DSP::Integral32(-12.0f)},     {&real, 1.5f, DSP::Integral32(48.0f)},
      {&single, 0.7f, DSP::Integral32(0)},         {&toggle, 0.5f, DSP::Integral32(0)},
      {&toggle, 0.51f, DSP::Integral32(1)},
  };
  for (const ToValue& c : toValues)
    EXPECT_EQ(Detail::GetNormaliser(*c.properties).NormalToValue(*c.properties, c.normal).GetBits(), c.value.GetBits())
        << Nodal::Testing::Text(c.properties->GetName()) << " " << c.normal;

  // The opposite direction is (value - minimum) / span: 3 of 0 to 4 gives 0.75, and 0 on -24 to 24
  // gives 24 / 48 = 0.5.
  struct ToNormal {
    const Properties* properties;
    DSP::Integral32 value;
    float normal;
  };
  // A one-label enumeration and a parameter whose minimum is its maximum
  // used to divide by a zero span and give NaN.
  const ToNormal toNormals[] = {
      {&discrete, DSP::Integral32(3), 0.75f}, {&real, DSP::Integral32(0.0f), 0.5f},
      {&single, DSP::Integral32(0), 0.0f},    {&fixed, DSP::Integral32(3.0f), 0.0f},
      {&toggle, DSP::Integral32(1), 1.0f},
  };
  for (const ToNormal& c : toNormals)
    EXPECT_EQ(Detail::GetNormaliser(*c.properties).ValueToNormal(*c.properties, c.value), c.normal)
        << Nodal::Testing::Text(c.properties->GetName());
  // The table's first entry is the normaliser for real parameters, and the next three entries
  // share a single object. Its order has to stay in step with how GetNormaliser picks an entry.
  EXPECT_EQ(Detail::gNormalisers[0], &Detail::GetNormaliser(real));
  EXPECT_EQ(Detail::gNormalisers[1], Detail::gNormalisers[2]);
  EXPECT_EQ(Detail::gNormalisers[2], Detail::gNormalisers[3]);
}

TEST_F(ParamAddressTest, AReferenceKeepsItsParameterAliveAndWritesWithoutALockOrAnAllocation) {
  // Declared outside the block so that it outlives the component's place in the engine.
  ParamRef ref;
  {
    Component& set = AddSet(engine, kFilter, {kCutoff, kResonance});
    ref = ParamRef(set, 1);
    // Taken after the assignment, so this count already includes the hold of ref; the copy below
    // adds exactly one and gives it back when its block ends.
    const unsigned int held = set.GetAllocation().GetRetainCount();
    {
      const ParamRef copy(ref);
      EXPECT_EQ(set.GetAllocation().GetRetainCount(), held + 1);
    }
    EXPECT_EQ(set.GetAllocation().GetRetainCount(), held);
    // Takes the component out of the engine; from here on the test depends on ref's own hold to
    // keep the allocation usable.
    set.Nodal::Component::Detach(engine.Edit());
  }
  Vantor::Testing::AudioThreadCounter counter;
  const bool changed = ref.SetNormalMT(0.75f);
  const float normal = ref.GetNormal();
  // Counting stops before the first expectation, because the test framework may allocate or lock
  // by itself. The results are kept in locals for the same reason.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_TRUE(changed);
  // On the range -24 to 24, the position 0.75 is -24 + 0.75 * 48 = 12.
  EXPECT_EQ(ref.GetValue().GetFloat(), 12.0f);
  EXPECT_EQ(ref.GetValuePointer()->GetFloat(), 12.0f);
  EXPECT_EQ(normal, 0.75f);
  // The write leaves a pending mark behind. The parameter has index 1, yet the mask is 1 and not
  // 2, so its bits do not simply follow the parameter index.
  EXPECT_EQ(ref.GetAllocation().GetPendingMask(), 1u);
}

TEST_F(ParamAddressTest, NestedReferencesResolveAgainstTheInnermostRootOfTheirThread) {
  Component& set = AddSet(grandchild, kFilter, {kCutoff});
  // With no root in force there is nothing to build a path against, so the address is the null
  // one, while the reference taken directly from the component still works.
  const NestedParamRef outside(set, 0);
  EXPECT_TRUE(outside.GetAddress() == *Vantor::Reference<ParamAddress>());
  EXPECT_EQ(&outside.GetRef().GetAllocation(), &set.GetAllocation()) << "the reference needs no root";

  // The root applies for as long as this object lives, and an inner one takes over until its block
  // ends. References made meanwhile record their path relative to the innermost root, which gives
  // {22} from the child instead of {22, 11}.
  const NestedParamRef::Root scope(&engine);
  const NestedParamRef fromComponent(set, 0);
  EXPECT_EQ(Path(fromComponent.GetAddress()), (std::vector<std::uint32_t>{22, 11}));
  {
    const NestedParamRef::Root inner(&child);
    EXPECT_EQ(Path(NestedParamRef(set, 0).GetAddress()), (std::vector<std::uint32_t>{22}));
  }
  // Resolving depends on the outer root being back in force: the path {22, 11} leads to the set
  // from the engine but nowhere from the child.
  const NestedParamRef fromAddress(fromComponent.GetAddress());
  // The address object is shared and not copied, so identity is compared here and not just
  // content.
  EXPECT_EQ(&fromAddress.GetAddress(), &fromComponent.GetAddress());
  EXPECT_EQ(&fromAddress.GetRef().GetAllocation(), &set.GetAllocation());
  // A default-constructed reference hands out the shared null address and null allocation, so both
  // getters can be used on it.
  const NestedParamRef none;
  EXPECT_EQ(&none.GetAddress(), Vantor::Reference<ParamAddress>().Get());
  EXPECT_EQ(&none.GetRef().GetAllocation(), Vantor::Detail::NullInstance<Allocation>::instance);
}

}  // namespace
}  // namespace Plexa::Engine::Testing
