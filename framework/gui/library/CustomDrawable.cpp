#include "framework/gui/library/CustomDrawable.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX::Detail {

namespace {

class CustomDrawableImpl final : public CustomDrawable {
  VANTOR_OBJECT_CLASS(CustomDrawableImpl, CustomDrawable, "GLX::Detail::CustomDrawableImpl")
 public:
  void SetOnRefresh(const Callback& callback) override {
    mCallback = callback;
    Realign();
  }

  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) override {
    const LayoutPair standard = GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
    accommodate = standard.accommodate;
    mStandardAlign = standard.align;
    align = &Align;
  }

 private:
  static void Align(Core::Object& node, Vantor::Object& layoutData) {
    CustomDrawableImpl& drawable = static_cast<CustomDrawableImpl&>(node);
    if (drawable.mCallback.IsSet())
      Data::Detail::Setter<System::Graphic>::Set(drawable, Key32(), drawable.mCallback(drawable.GetSize()));
    drawable.mStandardAlign(node, layoutData);
  }

  LayoutFn mStandardAlign = &Core::Object::Internal::OnAlignNull;
  Callback mCallback;
};

}  // namespace

CustomDrawable& CustomDrawable::Create() { return *new (Vantor::Heap{}) CustomDrawableImpl(); }

}  // namespace Vantor::GLX::Detail
