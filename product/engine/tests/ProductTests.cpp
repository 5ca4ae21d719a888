/*
 * Checks the bytes the product's Callback answers for each request key, and that a key it does not
 * serve gets an empty answer. Ask copies an answer into a vector for comparison; OpenPresetTest
 * builds the binary argument of the preset request and takes over the engine that comes back.
 */
#include "product/engine/Product.h"

#include "instrument/engine/Callback.h"
#include "product/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Kerf {
namespace {

std::vector<unsigned char> Ask(std::uint32_t key, const std::vector<unsigned char>& argument = {}) {
  const Vantor::Array<unsigned char> answer =
      Callback(Vantor::Key32(key), {argument.data(), static_cast<unsigned int>(argument.size())});
  return std::vector<unsigned char>(answer.GetData(), answer.GetData() + answer.GetSize());
}

TEST(ProductTest, TheHostNumbersAndTheRecordStoreDomain) {
  // Numbers are little-endian: 0x87, 0x01 reads as 0x0187 = 391.
  EXPECT_EQ(Ask(3), (std::vector<unsigned char>{0x87, 0x01, 0, 0}));
  EXPECT_EQ(Ask(4), (std::vector<unsigned char>{0x01}));
  EXPECT_EQ(Ask(5), (std::vector<unsigned char>{0x80, 0, 0, 0}));
  // The key of "local" is 266331824 = 0x0FDFE6B0, not the B0 E6 FD 0F once given for it.
  EXPECT_EQ(Ask(11), (std::vector<unsigned char>{0xB0, 0xE6, 0xDF, 0x0F, 0x01, 0, 0, 0}));
  // The answer is a raw 8-byte pointer, copied out with memcpy because a byte buffer promises no
  // alignment.
  std::vector<unsigned char> classAddress = Ask(1);
  ASSERT_EQ(classAddress.size(), 8u);
  const void* address = nullptr;
  std::memcpy(&address, classAddress.data(), 8);
  EXPECT_EQ(address, &Engine::kClass);
}

TEST(ProductTest, UnlistedKeysGetNoBuffer) {
  // Key 9 asks for the editor page, which comes with the GUI.
  for (const std::uint32_t key : {0u, 2u, 8u, 9u, 10u, 12u, 13u, 14u, 1532251660u}) {
    // Calls Callback directly, since the vector Ask returns would lose the null data pointer.
    const Vantor::Array<unsigned char> answer = Callback(Vantor::Key32(key), {});
    EXPECT_EQ(answer.GetSize(), 0u) << key;
    EXPECT_EQ(answer.GetData(), nullptr) << key;
  }
}

class OpenPresetTest : public Testing::EngineTest {
 protected:
  /// The preset-opening argument for this network and extension.
  std::vector<unsigned char> Argument(const std::u16string& extension) {
    // Layout: 8 bytes of network address, 2 bytes counting UTF-16 units, then the units without a
    // terminator. "kf" makes 10 + 4 = 14 bytes.
    std::vector<unsigned char> bytes(10 + 2 * extension.size());
    const auto address = reinterpret_cast<std::uint64_t>(network.Get());
    const auto count = static_cast<std::uint16_t>(extension.size());
    std::memcpy(bytes.data(), &address, 8);
    std::memcpy(bytes.data() + 8, &count, 2);
    std::memcpy(bytes.data() + 10, extension.data(), 2 * extension.size());
    return bytes;
  }
};

TEST_F(OpenPresetTest, OnlyTheProductsExtensionInAnyCaseMakesAnEngine) {
  struct Case {
    std::u16string extension;
    bool engine;
  };
  // The low byte of U+0166 is 0x66, the letter f, so a comparison that narrowed characters to
  // bytes would take the last case for "kf".
  for (const Case& c : {Case{u"KF", true}, Case{u"Kf", true}, Case{u"kf", true}, Case{u"kfx", false},
                        Case{u"k", false}, Case{u"", false}, Case{u"k\u0166", false}}) {
    const std::vector<unsigned char> answer = Ask(Plexa::kOpenPresetRequest.GetValue(), Argument(c.extension));
    ASSERT_EQ(answer.size(), c.engine ? 8u : 0u) << c.extension.size();
    if (!c.engine) continue;
    Engine* made = nullptr;
    std::memcpy(&made, answer.data(), 8);
    EXPECT_TRUE(made->IsA<Engine>());
    // Holds the new engine so that it is released at the end of each pass.
    Vantor::Reference<Vantor::Object> owned(*made);
  }
}

}  // namespace
}  // namespace Kerf
