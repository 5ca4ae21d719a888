#include "product/editor/Editor.h"

#include "framework/core/Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace Kerf::Editor {
namespace {

TEST(EditorClassTest, TheRecordIsNamedKerfEditorWithTheDjb2KeyOfItsName) {
  EXPECT_STREQ(kObjectType.GetName(), "Kerf::Editor");
  std::uint32_t djb2 = 5381;
  for (const char* c = "Kerf::Editor"; *c; ++c) djb2 = djb2 * 33u + static_cast<unsigned char>(*c);
  EXPECT_EQ(kObjectType.GetKey().GetValue(), djb2);
  EXPECT_TRUE(kObjectType.Is(Vantor::Object::kObjectType));
  EXPECT_FALSE(Vantor::Object::kObjectType.Is(kObjectType));
  EXPECT_NE(kObjectType.GetTypeIndex(), Vantor::Object::kObjectType.GetTypeIndex());
}

}  // namespace
}  // namespace Kerf::Editor
