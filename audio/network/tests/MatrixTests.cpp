/*
 * Tests the modulation matrix from the edited connection list to the compiled processor that works
 * on voice memory. The component holds the list, files undo steps and reads and writes its
 * encoding; Compile turns the list into a Processor. Init_ computes one lane at note start and
 * Apply_ recomputes the varying destinations on each step. A test that edits connections compiles
 * again before it looks at the new result. Sources, destinations and their byte offsets come from
 * TestMatrix.
 */
#include "audio/network/tests/DocumentTesting.h"
#include "audio/network/tests/MatrixTesting.h"

#include "framework/testing/AudioThreadCounter.h"

#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

using Matrix::Connection;

// The step filed last is the one just older than the current position, so it is reached through
// GetOlder.
std::wstring NewestDescription(const Network& network) {
  return Text(Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent())));
}

// TestMatrix is a base and not a member, so its map is filled before the component below is built
// on it.
class MatrixTest : public DocumentTest, protected TestMatrix {
 protected:
  Vantor::Reference<Matrix::Processor> Compile() {
    return Vantor::Reference<Matrix::Processor>(new (Vantor::Heap{}) Matrix::Processor(document.Edit(), component));
  }

  std::vector<Connection> List() const {
    return std::vector<Connection>(component.GetConnections().begin(), component.GetConnections().end());
  }

  void AddThree() {
    component.AddConnection(Route(kVelocityKey, kAmpKey, 0.5f));
    component.AddConnection(Route(kLfoKey, kPitchKey, 12.0f));
    component.AddConnection(Route(kEnvelopeKey, kCutoffKey, -0.25f));
  }

  // Has to stand before component, whose initialiser calls document.Edit().
  Document& document = AddDocument();
  Matrix::Component& component = Make<Matrix::Component>(document.Edit(), *map, Vantor::Key32("Matrix"));
};

TEST_F(MatrixTest, LookupsTakeTheFirstMatchAndFallBackToNone) {
  // Registers the LFO key a second time with other flags; the lookup below must still give the
  // first entry.
  map->RegisterSource(kLfoKey, L"Second LFO", false, false, 0);
  EXPECT_EQ(Text(map->GetSourceByID(kLfoKey).name), L"LFO");
  const Matrix::Source& none = map->GetSourceByID(Vantor::Key32("Unknown"));
  EXPECT_EQ(Text(none.name), L"None");
  EXPECT_EQ(none.key, Vantor::Key32());
  EXPECT_FALSE(none.varying || none.bipolar);
  const Matrix::Dest& noDest = map->GetDestByID(Vantor::kZeroKey);
  EXPECT_EQ(Text(noDest.name), L"None");
  EXPECT_FALSE(noDest.scaling || noDest.varying);
  EXPECT_EQ(noDest.range, 1.0f);
  EXPECT_EQ(noDest.offset, 0u);
}

TEST_F(MatrixTest, BipolarSourceScalesTheSameAtNoteStartAndOnEveryStep) {
  struct Case {
    float amount;
    float atMinusOne;
    float atZero;
    float atOne;
  };
  // The expected values follow from mapping the source to m = (s + 1) / 2. For 0.6 the factor is 1
  // + 0.6 (m - 1): 0.4 at m = 0, 0.7 at 0.5 and 1 at 1. For -0.6 it is 1 - 0.6 m, the same values
  // in reverse, so the factor peaks at 1 for either sign.
  const Case cases[] = {{0.6f, 0.4f, 0.7f, 1.0f}, {-0.6f, 1.0f, 0.7f, 0.4f}};
  for (const Case& test : cases) {
    component.Clear();
    component.AddConnection(Route(kLfoKey, kAmpKey, test.amount));
    const auto processor = Compile();
    VoiceMemory stepped;
    stepped.Set(kLfo, -1.0f, 0.0f, 1.0f, 0.5f);
    // Copied before Apply_ runs, so both paths start from the same sources and an untouched
    // destination.
    VoiceMemory started = stepped;
    processor->Apply_(&stepped);
    for (unsigned int lane = 0; lane < 4; ++lane) processor->Init_(&started, lane);
    const float expected[] = {test.atMinusOne, test.atZero, test.atOne};
    for (unsigned int lane = 0; lane < 3; ++lane) {
      EXPECT_FLOAT_EQ(stepped.At(kAmp)[lane], expected[lane]) << test.amount << " lane " << lane;
      EXPECT_EQ(started.At(kAmp)[lane], stepped.At(kAmp)[lane]) << "Init_ and Apply_ agree bit for bit";
    }
    // Lane 3 holds the source value 0.5, which has no entry in the table; here only the agreement
    // of the two paths is checked.
    EXPECT_EQ(started.At(kAmp)[3], stepped.At(kAmp)[3]);
  }
}

TEST_F(MatrixTest, AdditionsComeBeforeScalingAndEachDestinationStartsNeutral) {
  component.AddConnection(Route(kEnvelopeKey, kCutoffKey, 0.5f));  // scaling: 1 + 0.5 (m - 1)
  component.AddConnection(Route(kVelocityKey, kPitchKey, 24.0f));
  component.AddConnection(Route(kRandomKey, kPitchKey, -12.0f));
  VoiceMemory memory;
  memory.Set(kVelocity, 0.5f, 1.0f, 0.0f, 0.25f);
  memory.Set(kRandom, 1.0f, -1.0f, 0.0f, 0.5f);
  memory.Set(kEnvelope, 0.0f, 1.0f, 0.5f, 0.25f);
  // Filled with 9 so that the 1 expected below can only come from Init_ writing the neutral value.
  memory.Set(kAmp, 9.0f, 9.0f, 9.0f, 9.0f);
  const auto processor = Compile();
  for (unsigned int lane = 0; lane < 4; ++lane) processor->Init_(&memory, lane);
  // Sum of 24 times velocity and -12 times random: lane 0 gives 12 - 12 = 0, lane 1 gives 24 + 12
  // = 36 and lane 3 gives 6 - 6 = 0.
  const float pitch[] = {0.0f, 36.0f, 0.0f, 0.0f};
  // One scaling connection of 0.5 on the envelope: lane 2 gives 1 + 0.5 (0.5 - 1) = 0.75 and lane
  // 3 gives 1 + 0.5 (0.25 - 1) = 0.625.
  const float cutoff[] = {0.5f, 1.0f, 0.75f, 0.625f};
  for (unsigned int lane = 0; lane < 4; ++lane) {
    EXPECT_FLOAT_EQ(memory.At(kPitch)[lane], pitch[lane]) << lane;
    EXPECT_FLOAT_EQ(memory.At(kCutoff)[lane], cutoff[lane]) << lane;
    EXPECT_EQ(memory.At(kAmp)[lane], 1.0f) << "no connection: the neutral value";
    EXPECT_EQ(memory.At(kStart)[lane], 0.0f);
  }
}

TEST_F(MatrixTest, AVelocityOnlyDestinationKeepsItsStartValueUntilAnLfoReachesIt) {
  component.AddConnection(Route(kVelocityKey, kPitchKey, 10.0f));
  VoiceMemory memory;
  memory.Set(kVelocity, 1.0f, 0.5f, 0.0f, 0.0f);
  auto processor = Compile();
  processor->Init_(&memory, 0);
  processor->Init_(&memory, 1);
  EXPECT_FALSE(processor->HasSteps());
  // With velocity cleared, a step that did recompute the pitch would leave 0 in place of the start
  // values 10 and 5.
  memory.Set(kVelocity, 0.0f, 0.0f, 0.0f, 0.0f);
  processor->Apply_(&memory);
  EXPECT_EQ(memory.At(kPitch)[0], 10.0f) << "no step recomputes a destination of start values";
  EXPECT_EQ(memory.At(kPitch)[1], 5.0f);

  component.AddConnection(Route(kLfoKey, kPitchKey, 2.0f));
  processor = Compile();
  EXPECT_TRUE(processor->HasSteps());
  memory.Set(kVelocity, 1.0f, 0.5f, 0.0f, 0.0f);
  memory.Set(kLfo, 1.0f, -1.0f, 0.0f, 0.0f);
  processor->Apply_(&memory);
  EXPECT_EQ(memory.At(kPitch)[0], 12.0f) << "the step takes every connection, velocity included";
  // 10 times velocity 0.5 plus 2 times LFO -1 gives 5 - 2 = 3.
  EXPECT_EQ(memory.At(kPitch)[1], 3.0f);
}

TEST_F(MatrixTest, DisabledAndDestinationlessConnectionsCompileToNothingButAreKept) {
  // Three connections that compile to nothing for different reasons: one is disabled, one has no
  // destination and one names a source the map doesn't know.
  component.AddConnection(Route(kLfoKey, kPitchKey, 5.0f, false));
  component.AddConnection(Route(kLfoKey, Vantor::kZeroKey, 1.0f));
  component.AddConnection(Route(Vantor::Key32("Unknown"), kPitchKey, 1.0f));
  VoiceMemory memory;
  memory.Set(kLfo, 1.0f, 1.0f, 1.0f, 1.0f);
  memory.Set(kPitch, 7.0f, 7.0f, 7.0f, 7.0f);
  const auto processor = Compile();
  EXPECT_FALSE(processor->HasSteps());
  processor->Init_(&memory, 2);
  EXPECT_EQ(memory.At(kPitch)[2], 0.0f);
  EXPECT_EQ(memory.At(kPitch)[1], 7.0f) << "Init_ touches its lane only";

  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  component.Encode(encoder);
  // Taken before Reset empties the component, so the decoded list is compared with what was
  // encoded, the disabled and unknown entries included.
  const std::vector<Connection> before = List();
  component.Reset();
  Vantor::Data::Decoder decoder(bytes.GetView());
  component.Decode(decoder, false);
  EXPECT_EQ(List(), before);
}

TEST_F(MatrixTest, AmountsAreLimitedToTheDestinationRangeWhenSetButNotWhenDecoded) {
  // Pitch has a range of 36, so 50 and -50 are held to 36 and -36. The limit works on both signs.
  component.AddConnection(Route(kLfoKey, kPitchKey, 50.0f));
  component.AddConnection(Route(kLfoKey, kPitchKey, -50.0f));
  component.AddConnection(Route(kLfoKey, Vantor::Key32("Unknown"), 5.0f));
  EXPECT_EQ(component.GetConnection(0).amount, 36.0f);
  EXPECT_EQ(component.GetConnection(1).amount, -36.0f);
  EXPECT_EQ(component.GetConnection(2).amount, 1.0f) << "an unknown destination has the range 1";
  {
    // Begin fixes the index and SetConnection takes only the edit. The new destination's range
    // applies: Amp allows 1, so -3 becomes -1.
    const auto edit = component.Begin(0);
    component.SetConnection(*edit, Route(kLfoKey, kAmpKey, -3.0f));
    EXPECT_EQ(component.GetConnection(0).amount, -1.0f);
  }

  Vantor::Array<unsigned char> payload;
  Vantor::Data::Encoder encoder(payload);
  // Builds the payload by hand, a 16-bit count followed by the connections, so that an amount
  // beyond the range reaches OnDecode without passing through the limiting setters.
  Vantor::Data::Encode(encoder, std::uint16_t{1});
  Vantor::Data::Encode(encoder, Route(kLfoKey, kPitchKey, 50.0f));
  Vantor::Data::Decoder decoder(payload.GetView());
  component.OnDecode(1, decoder, false);
  EXPECT_EQ(component.GetConnection(0).amount, 50.0f);
}

TEST_F(MatrixTest, ACountThePayloadCannotHoldKeepsTheWholeConnectionsAndFailsTheDecoder) {
  // Headerless legacy data went on reading at the wrong place after it.
  Vantor::Array<unsigned char> payload;
  Vantor::Data::Encoder encoder(payload);
  Vantor::Data::Encode(encoder, std::uint16_t{2});
  Vantor::Data::Encode(encoder, Route(kLfoKey, kPitchKey, 5.0f));
  // Four bytes are too few for the second connection the count promises. The first one must
  // survive and the broken one must not be added.
  Vantor::Data::Encode(encoder, std::uint32_t{0});
  Vantor::Data::Decoder decoder(payload.GetView());
  component.OnDecode(1, decoder, false);
  EXPECT_EQ(List(), (std::vector<Connection>{Route(kLfoKey, kPitchKey, 5.0f)}));
  EXPECT_TRUE(decoder.IsFailed());
}

TEST_F(MatrixTest, EachEditIsOneUndoStepThatRestoresTheExactList) {
  AddThree();
  ASSERT_EQ(NewestDescription(*network), L"Add Modulator");
  const std::vector<Connection> three = List();
  // Counted with the three adds filed. The steps undone below are replaced by the next edit and
  // don't pile up, which is why the drag ends at items + 1.
  const unsigned int items = network->GetNumItem();

  component.Clear();
  EXPECT_EQ(NewestDescription(*network), L"Clear Modulators");
  network->Undo();
  EXPECT_EQ(List(), three);
  network->Redo();
  EXPECT_TRUE(List().empty());
  network->Undo();

  component.RemoveConnection(0);
  EXPECT_EQ(NewestDescription(*network), L"Remove Modulator");
  EXPECT_EQ(List(), std::vector<Connection>(three.begin() + 1, three.end()));
  network->Undo();
  EXPECT_EQ(List(), three) << "back at index 0";
  network->Redo();
  EXPECT_EQ(component.GetNumConnection(), 2u);
  network->Undo();

  {
    const auto edit = component.Begin(1);
    // Ten changes, 0 to 27 in steps of 3, go through one edit object. It files its step when the
    // scope closes, so the history is checked after the brace.
    for (float amount = 0.0f; amount < 30.0f; amount += 3.0f)
      component.SetConnection(*edit, Route(kLfoKey, kPitchKey, amount));
    EXPECT_EQ(component.GetConnection(1).amount, 27.0f) << "the drag is seen before it ends";
  }
  EXPECT_EQ(NewestDescription(*network), L"Edit Modulation Amount");
  EXPECT_EQ(network->GetNumItem(), items + 1) << "the whole drag is one step";
  network->Undo();
  EXPECT_EQ(List(), three);
  network->Redo();
  EXPECT_EQ(component.GetConnection(1).amount, 27.0f);

  // The first undo takes back the drag and the second the third add; a single redo then brings
  // back the list of three.
  network->Undo();
  network->Undo();
  EXPECT_EQ(component.GetNumConnection(), 2u) << "the third add undone";
  network->Redo();
  EXPECT_EQ(List(), three);
}

TEST_F(MatrixTest, AnEditThatChangesNothingAndAFullListFileNothing) {
  AddThree();
  const unsigned int items = network->GetNumItem();
  { const auto unused = component.Begin(0); }
  EXPECT_EQ(network->GetNumItem(), items);
  // Fills the list up to its limit. The item count is read only afterwards, since each of these
  // adds may file a step of its own.
  for (unsigned int i = component.GetNumConnection(); i < Matrix::Component::kMaxConnections; ++i)
    component.AddConnection(Route(kVelocityKey, kStartKey, 0.1f));
  const unsigned int full = network->GetNumItem();
  component.AddConnection(Route(kVelocityKey, kStartKey, 0.2f));
  EXPECT_EQ(component.GetNumConnection(), Matrix::Component::kMaxConnections);
  EXPECT_EQ(network->GetNumItem(), full);
}

TEST_F(MatrixTest, ACountTheBlockCannotHoldDecodesOnlyWhatItHolds) {
  Vantor::Array<unsigned char> payload;
  Vantor::Data::Encoder encoder(payload);
  Vantor::Data::Encode(encoder, std::uint16_t{65535});
  Vantor::Data::Encode(encoder, Route(kLfoKey, kPitchKey, 2.0f));
  Vantor::Data::Decoder decoder(payload.GetView());
  component.OnDecode(1, decoder, false);
  ASSERT_EQ(component.GetNumConnection(), 1u) << "65535 blank connections used to be grown";
  EXPECT_EQ(component.GetConnection(0), Route(kLfoKey, kPitchKey, 2.0f));
}

TEST_F(MatrixTest, ExportReadsTheEnabledConnectionsOfTheOlderBlock) {
  Vantor::Array<unsigned char> block;
  Vantor::Data::Encoder encoder(block);
  // A count of 3, then enabled flag, source, destination and amount for each connection. The
  // second is disabled and must be left out, yet its bytes still have to be read to reach the
  // third. The key 1 << 40 would be lost if it were cut to 32 bits.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{3}, true, std::uint64_t{1} << 40, std::uint64_t{7},
                                         0.25f, false, std::uint64_t{2}, std::uint64_t{8}, 0.5f, true,
                                         std::uint64_t{3}, std::uint64_t{9}, -1.0f);
  Matrix::Component::Exported exported;
  Vantor::Data::Decoder decoder(block.GetView());
  Matrix::Component::Export(decoder, exported);
  ASSERT_EQ(exported.GetSize(), 2u);
  EXPECT_EQ(exported[0].Get<0>(), std::uint64_t{1} << 40);
  EXPECT_EQ(exported[0].Get<1>(), 7u);
  EXPECT_EQ(exported[0].Get<2>(), 0.25f);
  EXPECT_EQ(exported[1].Get<0>(), 3u);
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(component.GetNumConnection(), 0u);
}

TEST_F(MatrixTest, InitAndApplyNeitherAllocateNorLock) {
  AddThree();
  component.AddConnection(Route(kRandomKey, kAmpKey, -0.5f));
  const auto processor = Compile();
  // Processor and memory are made before the counter starts, so only Init_ and Apply_ are
  // measured.
  VoiceMemory memory;
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < 1000; ++i) {
    processor->Init_(&memory, i % 4);
    processor->Apply_(&memory);
  }
  // Stopped before the checks, so that allocations made by the test framework aren't counted.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Nodal::Testing
