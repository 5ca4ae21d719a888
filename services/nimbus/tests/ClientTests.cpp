#include "services/nimbus/Client.h"

#include <gtest/gtest.h>

namespace Plexa::Nimbus {
namespace {

TEST(ClientTest, WithoutAProductTheClientIsTheEmptyKey) {
  // No product registers its answers in this program.
  EXPECT_EQ(GetClient(), Vantor::Key32());
  EXPECT_EQ(GetClient().GetValue(), 5381u);
}

}  // namespace
}  // namespace Plexa::Nimbus
