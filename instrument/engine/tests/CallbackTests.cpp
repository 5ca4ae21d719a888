#include "instrument/engine/Callback.h"

#include <gtest/gtest.h>

namespace Plexa {
namespace {

Vantor::Array<unsigned char> Answer(unsigned char byte) { return {byte}; }
Vantor::Array<unsigned char> Unit(Vantor::Key32, Vantor::ArrayViewOfType<const unsigned char>) { return Answer(1); }
Vantor::Array<unsigned char> Whole(Vantor::Key32, Vantor::ArrayViewOfType<const unsigned char>) { return Answer(2); }

unsigned char Asked() {
  const Vantor::Array<unsigned char> answer = Callback(Vantor::Key32(5), {});
  return answer.Empty() ? 0 : answer[0];
}

// A unit's static start-up used to replace the table the product had already
// registered when it happened to load second; its default never does.
TEST(Callback, ARegisteredTableWinsOverTheDefaultInEitherOrder) {
  const CallbackTable before = RegisterCallback(nullptr);
  EXPECT_EQ(Asked(), 0) << "nothing registered answers nothing";

  RegisterDefaultCallback(&Unit);
  EXPECT_EQ(Asked(), 1);
  RegisterCallback(&Whole);
  EXPECT_EQ(Asked(), 2);

  RegisterDefaultCallback(&Unit);
  EXPECT_EQ(Asked(), 2) << "a default registered later stays behind";
  EXPECT_EQ(RegisterCallback(nullptr), &Whole);
  EXPECT_EQ(Asked(), 1) << "null returns to the default";

  RegisterDefaultCallback(nullptr);
  EXPECT_EQ(Asked(), 0);
  RegisterCallback(before);
}

}  // namespace
}  // namespace Plexa
