#include "services/quarry/View.h"

#include "framework/core/NullInstance.h"

#include <array>

// The view's children, oldest first: the header, inline along the view's
// vertical flow, holding the client areas 0 to 3 inline from left to right.

namespace Quarry {

namespace {

using Vantor::GLX::Object;

Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }

class ViewImpl final : public View {
 public:
  ViewImpl() {
    SetAxis(true, false, false, false);
    mHeader.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
    for (Object& area : mAreas) {
      area.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
      area.SetParent(mHeader);
    }
    mHeader.SetParent(*this);
  }
  ~ViewImpl() override {
    for (Object& area : mAreas) area.Clear();
    mHeader.Detach();
  }

  void EnableBigView(bool on) override {
    mBigView = on;
    Update();
  }
  bool BigViewEnabled() const override { return mBigView; }
  Object& GetClientArea(unsigned int index) override { return index < kClientAreas ? mAreas[index] : NullObject(); }
  Object& GetDatabaseView() override { return NullObject(); }
  void Decode(Vantor::Data::Decoder&) override {}
  void Encode(Vantor::Data::Encoder&) const override {}

 private:
  bool mBigView = false;
  Object mHeader;
  std::array<Object, kClientAreas> mAreas;
};

}  // namespace

// The empty pane opens no repository, so neither the client nor the pair is kept yet.
Vantor::Reference<View> View::Create(Vantor::Key32, Repository, const Vantor::GLX::Style& style) {
  Vantor::Reference<View> view(*new (Vantor::Heap{}) ViewImpl());
  view->SetStyle(style);
  return view;
}

}  // namespace Quarry
