#pragma once

#include "framework/core/Dynamic.h"
#include "framework/gui/library/CoordinatesImpl.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/ViewPortPrivate.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <vector>

namespace Vantor::GLX::Testing {

/// Content that measures the size the test gives it and lays out nothing.
class SizedContent final : public Object {
 public:
  explicit SizedContent(const Size& natural) : natural(natural) {}
  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) override {
    ApplyStyle();
    accommodate = [](Core::Object& node, Vantor::Object& data) {
      static_cast<Detail::LayoutData&>(data).measured_size = static_cast<SizedContent&>(node).natural;
    };
    align = [](Core::Object&, Vantor::Object&) {};
  }
  void Resize(const Size& size) {
    natural = size;
    Accommodate();
  }

  Size natural;
};

/// A bar that measures (8, 8) and records each range it is shown.
class RecordingBar final : public AbstractViewBar {
  VANTOR_OBJECT_CLASS(RecordingBar, AbstractViewBar, "GLX::Testing::RecordingBar")
 public:
  struct Range {
    float total, offset, length;
    bool operator==(const Range&) const = default;
  };
  void SetRange(float total, float offset, float length) override { ranges.push_back({total, offset, length}); }
  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) override {
    ApplyStyle();
    accommodate = [](Core::Object&, Vantor::Object& data) {
      static_cast<Detail::LayoutData&>(data).measured_size = {8, 8};
    };
    align = [](Core::Object&, Vantor::Object&) {};
  }

  std::vector<Range> ranges;
};

inline Reference<AbstractViewBar> MakeRecordingBar(ViewPort&) {
  return Reference<AbstractViewBar>(new (Heap{}) RecordingBar());
}

/// The GUI library, styles made in code and view ports over sized content.
class ViewPortTestBase : public HeldLibraryTest {
 protected:
  // Objects go before the library that made them.
  void TearDown() override {
    mContent = nullptr;
    HeldLibraryTest::TearDown();
  }

  static Reference<Style> MakeStyle(const char* id) { return Reference<Style>(new (Heap{}) Style(1.0f, Key32(id))); }
  /// A new child style of parent under id.
  static Style& AddChild(Style& parent, const char* id) {
    Reference<Vantor::Object> child(*MakeStyle(id));
    parent.OnStoreObject(Address::Of<Style>(Key32(id)), child);
    return static_cast<Style&>(*child);
  }
  static void SetKey(Style& style, const char* key, const char* value) {
    Data::Detail::Setter<Key32>::Set(style, Key32(key), Key32(value));
  }
  static void SetMargin(Style& style, float all) {
    Data::Detail::Setter<Margin>::Set(style, Key32("margin"), Margin{all, all, all, all});
  }

  /// A view port over content of natural size, the view port sized size.
  Reference<ViewPort> MakePort(bool zoomable, const Size& natural, const Size& size, bool invertX = false,
                               bool invertY = false) {
    Reference<ViewPort> port(new (Heap{}) ViewPort(zoomable, invertX, invertY));
    mContent = new (Heap{}) SizedContent(natural);
    port->SetContent(*mContent);
    port->SetSize(size);
    return port;
  }
  static void Refresh(Core::Object& node) { Core::Object::Internal::Refresh(node); }
  /// The view port laid out, with its body given the whole view port (the
  /// standard align, which would place it, is not in this unit).
  static void Layout(ViewPort& port) {
    Refresh(port);
    port.GetBody().SetSize(port.GetSize());
    Refresh(port);
  }
  static RecordingBar* BarOf(ViewPort& port, bool y) {
    AbstractViewBar& bar = port.GetBar(y);
    return bar.IsA<RecordingBar>() ? static_cast<RecordingBar*>(&bar) : nullptr;
  }
  static Rect RectOf(const Core::Object& node) {
    return {node.GetPosition().x, node.GetPosition().y, node.GetSize().width, node.GetSize().height};
  }

  Reference<SizedContent, false> mContent;
};

}  // namespace Vantor::GLX::Testing
