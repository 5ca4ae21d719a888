/*
 * Opens, performs and ends transactions on a child object and checks what its parent hears. The
 * child's messages reach the parent's delegate, which appends them to one log string, so a test
 * checks order, count and index together. Stage 0 is the begin, 1 a perform, and an end is 3 or 2
 * for a flag of true or false.
 */
#include "framework/gui/library/TransactionState.h"

#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX::Detail {
namespace {

/// A parent that writes each transaction stage and index it hears as "stage:index".
class TransactionTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    child = new (Vantor::Heap{}) Object();  // held by its parent
    child->SetParent(*parent);
    GLX::SetDelegate<TransactionMsg>(*parent, [this](Object&, TransactionMsg& msg) {
      log += std::to_string(msg.GetStage()) + ":" + std::to_string(msg.GetIndex()) + " ";
      return true;
    });
  }
  // The objects go while the library is still up; child dangles once parent is released.
  void TearDown() override {
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }

  Reference<Object, false> parent;
  Object* child = nullptr;
  std::string log;
};

TEST_F(TransactionTest, BeginTwiceOpensOnceAndAnnouncesOnce) {
  EXPECT_TRUE(BeginTransaction(*child, 7));
  // The refused begin also drops its index: 8 never reaches the log.
  EXPECT_FALSE(BeginTransaction(*child, 8));
  EXPECT_EQ(log, "0:7 ");
}

TEST_F(TransactionTest, PerformOpensAClosedTransactionFirst) {
  PerformTransaction(*child, 3);
  // Already open, so index 4 adds just "1:4", while index 3 above caused both "0:3" and "1:3".
  PerformTransaction(*child, 4);
  EXPECT_EQ(log, "0:3 1:3 1:4 ");
}

TEST_F(TransactionTest, EndAnnouncesItsKindAndTheNextBeginStartsAfresh) {
  BeginTransaction(*child, 5);
  EndTransaction(*child, true);
  EndTransaction(*child, false);
  EXPECT_EQ(log, "0:5 3:5 ") << "a closed transaction ends silently";
  EXPECT_TRUE(BeginTransaction(*child, 6));
  EndTransaction(*child, false);
  EXPECT_EQ(log, "0:5 3:5 0:6 2:6 ");
  // The end also removes the stored state, which is why the next begin opens afresh.
  EXPECT_EQ(Data::Detail::Setter<TransactionState>::Get(*child, Key32()), nullptr);
}

TEST_F(TransactionTest, AnEndNeverBegunEmitsNothingAndStoresNothing) {
  // Counted beforehand to catch a lookup that would create the state on demand.
  const unsigned int entries = child->GetEntries().GetSize();
  EndTransaction(*child, true);
  EXPECT_EQ(log, "");
  EXPECT_EQ(child->GetEntries().GetSize(), entries);
}

TEST_F(TransactionTest, APerformWhoseBeginDestroysTheObjectReachesNobody) {
  // The perform used to be emitted from the destroyed object.
  Object* other = new (Vantor::Heap{}) Object();
  other->SetParent(*parent);
  GLX::SetDelegate<TransactionMsg>(*parent, [this, other](Object&, TransactionMsg& msg) {
    log += std::to_string(msg.GetStage()) + " ";
    // The parent holds the last reference, so this destroys other in the middle of
    // PerformTransaction.
    if (msg.GetStage() == kTransactionBegin) other->Detach();
    return true;
  });
  PerformTransaction(*other, 3);
  EXPECT_EQ(log, "0 ");
}

TEST_F(TransactionTest, TheTypedDelegateLetsOtherMessagesPass) {
  Event other(MsgID::kKeyDown);
  EXPECT_EQ(&child->Emit(other), Vantor::Detail::NullInstance<Core::Object>::instance);
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace Vantor::GLX::Detail
