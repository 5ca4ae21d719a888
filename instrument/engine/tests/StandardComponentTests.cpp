/*
 * Checks the saved state of the engine's standard component: product id, label and the list of
 * dynamic components. The tests encode a live engine and compare the bytes as hex, or write bytes
 * by hand for a given version, decode them and look at the engine afterwards. A decoded list is
 * the full set: components it names stay or are created, and others are detached. Numbers are
 * stored with the lowest byte first.
 */
#include "instrument/engine/Callback.h"
#include "instrument/engine/Unknown.h"
#include "instrument/engine/tests/EngineTesting.h"

#include <string>

namespace Plexa::Engine::Testing {
namespace {

// Shows up in the hex texts as EEFFC000.
const Vantor::Key32 kKind{0xC0FFEEu};

// The component's key takes the upper half and the instance the lower, so in the bytes the
// instance comes first: 01000000 EEFFC000. Widening before the shift matters, as shifting a 32-bit
// value by 32 is undefined.
std::uint64_t Composite(Vantor::Key32 component, std::uint32_t instance) {
  return (std::uint64_t{component.GetValue()} << 32) | instance;
}

class StandardTest : public EngineTest {
 protected:
  StandardComponent& standard = engine.GetStandardComponent();

  std::string Encoded() const {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    standard.OnEncode(encoder);
    return Nodal::Testing::Hex(bytes.GetView());
  }
  // The version is passed beside the bytes and is not part of them, so a test can pair any layout
  // with any number.
  void Decode(std::uint16_t version, const Vantor::Array<unsigned char>& bytes) {
    Vantor::Data::Decoder decoder(bytes.GetView());
    standard.OnDecode(version, decoder, false);
  }
};

/// The start of every version's state: reserved byte, no reserved bytes, product id.
void Head(Vantor::Data::Encoder& encoder, std::uint32_t productID) {
  // The type of each argument sets its width in the stream, here 1 + 1 + 4 bytes. An untyped
  // literal would move everything after it.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint8_t{0}, std::uint8_t{0}, productID);
}

TEST_F(StandardTest, TheVersionTwoStateListsTheDynamicComponentsAfterTheLabel) {
  engine.SetProductID(0x01020304u);
  standard.SetLabel(L"Ab");
  // Enabled in descending order, so the ascending list shows that the state is sorted.
  engine.EnableComponent2(kKind, Vantor::Key32(2u));
  engine.EnableComponent2(kKind, Vantor::Key32(1u));
  EXPECT_EQ(Encoded(),
            "0000"              // reserved
            "04030201"          // product id
            "0200" "4100" "6200"  // label
            "0200"              // two components, ascending
            "01000000EEFFC000"
            "02000000EEFFC000");
}

TEST_F(StandardTest, AnEditsImagesAreTheLabelOrTheComponentsWithTheirBlocks) {
  standard.SetLabel(L"Ab");
  engine.EnableComponent2(kKind, Vantor::Key32(1u));
  // The context of a transaction is the edit's key in four bytes, lowest first; the result is what
  // OnBeginTransaction records for that edit.
  const auto image = [this](std::uint32_t key) {
    const unsigned char context[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                                      static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
    Vantor::Data::Decoder decoder({context, 4});
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    standard.OnBeginTransaction(decoder, encoder);
    return Nodal::Testing::Hex(bytes.GetView());
  };
  EXPECT_EQ(image(StandardComponent::kSetLabelEdit), "020041006200");
  // The count takes four bytes here but two in the saved state. The length of 6 covers just the
  // block that follows it.
  EXPECT_EQ(image(StandardComponent::kEnableComponentEdit),
            "01000000"                       // one component
            "01000000EEFFC000" "06000000"    // its key and the length of its block
            "000000000000");                 // an empty block of version 0
  // An edit the component does not know records nothing.
  EXPECT_EQ(image(0x12345678u), "");
}

TEST_F(StandardTest, OlderAndNewerStatesReadWhatTheyHold) {
  // Holding a reference lets the test ask the component for its connection after the engine has
  // dropped it.
  const Vantor::Reference<Nodal::Component> kept(&engine.EnableComponent2(kKind, Vantor::Key32(9u)));
  standard.SetLabel(L"Before");
  struct Case {
    const char* what;
    std::uint16_t version;
    const wchar_t* label;
    std::uint64_t component;  // 0: none
  };
  // The order matters, as the engine is shared: the last case expects the label "Zero" that the
  // case before it left behind.
  const Case cases[] = {
      {"version 1: 4-byte keys of the empty instance", 1, L"One", Composite(kKind, 5381)},
      {"version 0: the legacy label, no list", 0, L"Zero", 0},
      {"a newer version: the product id only", 3, L"Zero", 0},
  };
  for (const Case& test : cases) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    Head(encoder, 42);
    if (test.version == 1) {
      Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{3}, std::uint16_t{'O'}, std::uint16_t{'n'},
                                             std::uint16_t{'e'}, std::uint16_t{1}, kKind.GetValue());
    } else if (test.version == 0) {
      // Version 0 has a 32-bit length before the label and a 16-bit zero after it, where version 1
      // has a 16-bit length.
      Vantor::Data::Detail::EncodeArgumentsR(encoder, 4u, std::uint16_t{'Z'}, std::uint16_t{'e'}, std::uint16_t{'r'},
                                             std::uint16_t{'o'}, std::uint16_t{0});
    } else {
      // A label "X" that must not be taken over, because the layout of a newer version is unknown
      // beyond the product id.
      Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{1}, std::uint16_t{'X'});
    }
    Decode(test.version, bytes);
    EXPECT_EQ(engine.GetProductID(), 42u) << test.what;
    EXPECT_EQ(Text(standard.GetLabel()), test.label) << test.what;
    const auto& dynamic = engine.GetDynamicComponents();
    // Stops the test on a wrong size before dynamic[0] is read.
    ASSERT_EQ(dynamic.GetSize(), test.component ? 1u : 0u) << test.what;
    if (test.component) {
      EXPECT_EQ(dynamic[0].key, test.component) << test.what;
    }
  }
  EXPECT_FALSE(kept->IsConnected()) << "not listed: detached";
}

TEST_F(StandardTest, AListedComponentStaysAsItIsAndAnUnlistedOneGoes) {
  auto& stays = static_cast<Unknown&>(engine.EnableComponent2(kKind, Vantor::Key32(1u)));
  const Vantor::Reference<Nodal::Component> goes(&engine.EnableComponent2(kKind, Vantor::Key32(2u)));
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Head(encoder, 1);
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{0}, std::uint16_t{1}, Composite(kKind, 1));
  Decode(2, bytes);
  ASSERT_EQ(engine.GetDynamicComponents().GetSize(), 1u);
  // The same address means the component was kept, not removed and made again with the same key.
  EXPECT_EQ(engine.QueryComponent(kKind, Vantor::Key32(1u)), &stays);
  EXPECT_TRUE(stays.IsConnected());
  EXPECT_FALSE(goes->IsConnected());
}

TEST_F(StandardTest, AStateThatClaimsMoreThanItsBlockMakesNothingFromTheMissingBytes) {
  // A count of 1000 used to create 1000 components, all but one from bytes past the block.
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Head(encoder, 1);
  // The count says 1000, but only one whole 8-byte key follows. The four bytes after it are half a
  // key and make no component.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{0}, std::uint16_t{1000}, Composite(kKind, 1),
                                         std::uint32_t{7});
  Decode(2, bytes);
  EXPECT_EQ(engine.GetDynamicComponents().GetSize(), 1u);

  Vantor::Array<unsigned char> label;
  Vantor::Data::Encoder labelEncoder(label);
  Head(labelEncoder, 1);
  // A length of 50 with two characters present gives those two. The list after them is then empty,
  // which also removes the component decoded above.
  Vantor::Data::Detail::EncodeArgumentsR(labelEncoder, std::uint16_t{50}, std::uint16_t{'H'}, std::uint16_t{'i'});
  Decode(2, label);
  EXPECT_EQ(Text(standard.GetLabel()), L"Hi");
  EXPECT_TRUE(engine.GetDynamicComponents().Empty());
}

TEST_F(StandardTest, ResetEmptiesTheLabelAndRemovesTheDynamicComponentsWithoutAnUndoStep) {
  standard.SetLabel(L"Kit");
  engine.SetProductID(5);
  engine.EnableComponent2(kKind, Vantor::Key32(1u));
  engine.EnableComponent2(kKind, Vantor::Key32(2u));
  // Compared after the Reset: an undo step would add an item to the network.
  const unsigned int items = network->GetNumItem();
  standard.Reset();
  EXPECT_TRUE(standard.GetLabel().Empty());
  EXPECT_TRUE(engine.GetDynamicComponents().Empty());
  EXPECT_EQ(engine.GetProductID(), 77u);
  EXPECT_EQ(network->GetNumItem(), items);
  // The standard component itself survives its own Reset and is the only one left.
  EXPECT_EQ(&*engine.GetComponents().begin(), &standard);
  EXPECT_EQ(engine.GetComponents().GetCount(), 1u);
}

}  // namespace
}  // namespace Plexa::Engine::Testing
