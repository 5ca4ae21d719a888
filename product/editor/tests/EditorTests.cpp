/*
 * Checks the editor's type record, then the callback through which a host gets its page. The
 * callback takes a key and packed bytes: the create request answers with the address of a new
 * page, and the other keys tried have to give the same bytes as the engine's own callback.
 */
#include "product/editor/Callback.h"
#include "product/editor/Editor.h"
#include "product/editor/tests/PageTesting.h"
#include "product/engine/Product.h"

#include "instrument/engine/Callback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace Kerf::Editor {
namespace {

TEST(EditorClassTest, TheRecordIsNamedKerfEditorWithTheDjb2KeyOfItsName) {
  EXPECT_STREQ(kObjectType.GetName(), "Kerf::Editor");
  std::uint32_t djb2 = 5381;
  // Unsigned 32 bit arithmetic wraps as the hash requires. The first round gives 5381 * 33 + 75
  // for 'K', which is 177648.
  for (const char* c = "Kerf::Editor"; *c; ++c) djb2 = djb2 * 33u + static_cast<unsigned char>(*c);
  EXPECT_EQ(kObjectType.GetKey().GetValue(), djb2);
  EXPECT_TRUE(kObjectType.Is(Vantor::Object::kObjectType));
  EXPECT_FALSE(Vantor::Object::kObjectType.Is(kObjectType));
  EXPECT_NE(kObjectType.GetTypeIndex(), Vantor::Object::kObjectType.GetTypeIndex());
}

TEST(EditorClassTest, ThePagesRecordHangsBelowTheFrameworksEditor) {
  EXPECT_EQ(kObjectType.GetParent(), &Plexa::Editor::kObjectType);
  EXPECT_EQ(&kObjectType, &Editor::kObjectType);
}

using Testing::Page;
using Testing::PageTest;
using AnswerTable = PageTest;

TEST_F(AnswerTable, NineMakesAPageOnTheInstancesEngine) {
  Testing::KerfInstance& kerf = NewInstance();
  // The main view passes itself after the instance; the page needs only the instance.
  Vantor::Array<unsigned char> argument = Plexa::WriteAddress(&kerf);
  argument.Append(Plexa::WriteAddress(&kerf).GetView());
  const Vantor::Array<unsigned char> answer = Callback(kCreateEditorRequest, argument.GetView());
  // The answer is a single address of 8 bytes. It is checked before ReadAddress takes it apart.
  ASSERT_EQ(answer.GetSize(), 8u);
  // The reference takes hold of the page at once, so it is released when the test ends.
  const Vantor::Reference<Vantor::Object> page(static_cast<Vantor::Object*>(Plexa::ReadAddress(answer.GetView())));
  ASSERT_TRUE(page->IsA<Page>());
  EXPECT_EQ(&static_cast<Page&>(*page).GetModule(), &kerf.GetEngine());
  EXPECT_EQ(&static_cast<Page&>(*page).GetInstance(), &kerf);
  EXPECT_TRUE(Callback(kCreateEditorRequest, {}).Empty()) << "no instance, no page";
}

TEST_F(AnswerTable, EveryOtherKeyIsTheEnginesAnswer) {
  // Key 9 is missing because it is the one the editor answers itself.
  for (const std::uint32_t key : {1u, 2u, 3u, 4u, 5u, 8u, 10u, 11u, 12u, 14u}) {
    const Vantor::Array<unsigned char> ours = Callback(Vantor::Key32(key), {});
    const Vantor::Array<unsigned char> engines = Kerf::Callback(Vantor::Key32(key), {});
    ASSERT_EQ(ours.GetSize(), engines.GetSize()) << key;
    if (ours.GetSize()) {
      EXPECT_EQ(std::memcmp(ours.GetData(), engines.GetData(), ours.GetSize()), 0) << key;
    }
  }
}

}  // namespace
}  // namespace Kerf::Editor
