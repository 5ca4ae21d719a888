#include "instrument/engine/Class.h"
#include "instrument/ui/Styles.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/InterfaceSettings.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

// The interface scale of an engine class's style sheets, read from the
// shell's settings under the id of the class's root.

namespace Plexa::Testing {
namespace {

using StyleSheetScaleTest = ORV::Testing::ShellTest;

TEST_F(StyleSheetScaleTest, NothingStoredGivesTheProductsDefaultAndADerivedClassReadsItsRoots) {
  Open();
  const Engine::Class root(0x5C41E000u, L"Scale Root", Vantor::Key32("ScaleRoot"), 1, 1, L"sr");
  const Engine::Class derived(root, L"Scale Player", Vantor::Key32("ScalePlayer"), 1, 1, L"sp");
  EXPECT_EQ(GetStyleSheetScale(root), 1.125f);
  EXPECT_EQ(GetStyleSheetScale(derived), 1.125f);
  // Stored as the graphics page stores it, without the rebuild of open editors.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(1.5f);
  const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                  static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
  ORV::StoreSetting(ORV::global->GetSettings(), ORV::StyleSheetScaleKey(root.GetID()),
                    Vantor::Array<unsigned char>({bytes, 4}));
  EXPECT_EQ(GetStyleSheetScale(root), 1.5f);
  EXPECT_EQ(GetStyleSheetScale(derived), 1.5f) << "the id of its root, its own being 0";
}

}  // namespace
}  // namespace Plexa::Testing
