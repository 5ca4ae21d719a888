#include "framework/gui/library/ViewPort.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/RecordingView.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

class ViewPortTest : public HeldLibraryTest {
 protected:
  static ViewPort::View& NullView() { return *Vantor::Detail::NullInstance<ViewPort::View>::instance; }

  Reference<RecordingView> mView{new (Heap{}) RecordingView()};
};

TEST_F(ViewPortTest, TheClassRecordIsAStyledObjects) {
  EXPECT_STREQ(ViewPort::kObjectType.GetName(), "GLX::ViewPort");
  EXPECT_TRUE(ViewPort::kObjectType.Is(Object::kObjectType));
  EXPECT_STREQ(ViewPort::View::kObjectType.GetName(), "GLX::ViewPort::View");
}

TEST_F(ViewPortTest, AViewPortKeepsItsViewInItsOwnData) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(*mView));
  EXPECT_EQ(&port->GetView(), mView.Get());
  EXPECT_EQ(Data::Detail::Setter<ViewPort::View>::Get(*port, Key32()), mView.Get());
}

TEST_F(ViewPortTest, TheContainingViewIsTheNearestViewPortsFromTheObjectUp) {
  Reference<ViewPort> outer(new (Heap{}) ViewPort(*mView));
  Reference<RecordingView> innerView(new (Heap{}) RecordingView());
  Reference<ViewPort> inner(new (Heap{}) ViewPort(*innerView));
  Reference<Object> middle(new (Heap{}) Object());
  Reference<Object> leaf(new (Heap{}) Object());
  Reference<Object> outside(new (Heap{}) Object());
  middle->SetParent(*outer);
  inner->SetParent(*middle);
  leaf->SetParent(*inner);

  EXPECT_EQ(&GetContainingView(*middle), mView.Get());
  EXPECT_EQ(&GetContainingView(*outer), mView.Get()) << "a view port contains itself";
  EXPECT_EQ(&GetContainingView(*leaf), innerView.Get());
  EXPECT_EQ(&GetContainingView(*outside), &NullView());
  EXPECT_EQ(&GetContainingView(Null()), &NullView());

  // A view that looks like a view port's but is only in the bag of a plain object does not count.
  Data::Detail::Setter<ViewPort::View>::Set(*outside, Key32(), *innerView);
  EXPECT_EQ(&GetContainingView(*outside), &NullView());
  leaf->Detach();
  inner->Detach();
  middle->Detach();
}

TEST_F(ViewPortTest, TheNullViewIsUnboundedAtTheOriginOnePixelAUnit) {
  const ViewPort::View& view = NullView();
  EXPECT_EQ(view.GetOffset(), kOrigin);
  EXPECT_EQ(view.GetViewSize(), kLarge);
  EXPECT_EQ(view.GetViewRange(), kLarge);
  EXPECT_EQ(view.GetPixelSize(), kNormal);
  EXPECT_FALSE(view.GetInversion().x);
  EXPECT_FALSE(view.GetInversion().y);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
