#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/StandInWindow.h"
#include "framework/gui/tree/Renderer.h"

#include <functional>
#include <stdexcept>

// Stand-ins for what the layout meets above it: a renderer that reports a
// content size as a stateful renderer's layers do, and an object whose layout
// hook takes the measure routine of its index from the table, as the widgets'
// hooks do, with a compiled style it is given instead of one it compiles.

namespace Vantor::GLX::Testing {

/// Raises the measured size to its content and sets reflow when told to, as
/// a renderer may; counts its calls, and throws or runs a step when asked.
class ContentRenderer final : public Core::Renderer {
 public:
  Core::BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object& node, Vantor::Object& layoutData) override {
    ++calls;
    if (fail) throw std::runtime_error("measure");
    if (during) during(node);
    auto& record = static_cast<Detail::LayoutData&>(layoutData);
    if (content.width > record.measured_size.width) record.measured_size.width = content.width;
    if (content.height > record.measured_size.height) record.measured_size.height = content.height;
    if (reflow) record.reflow = true;
  }
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Core::Matrix&, Core::Object&, bool) override {}

  Size content{};
  bool reflow = false;
  bool fail = false;
  /// Run inside each call, after the counting.
  std::function<void(Core::Object& node)> during;
  unsigned int calls = 0;
};

/// A compiled style of default values for a test to fill in; its layout
/// bits are left to the Probe, which states the layout index outright.
inline Reference<Detail::CStyleImpl, false> MakeCStyle() {
  return Reference<Detail::CStyleImpl, false>(new (Vantor::Heap{}) Detail::CStyleImpl());
}

/// An object whose measure routine is entry (layout_flags | the style's
/// layout bits) of the library's measure slot, and whose align routine is
/// that entry of the align table it is given.
class Probe final : public Object {
 public:
  explicit Probe(Detail::CStyleImpl& style) : mStyle(style) { SetRenderer(*mRenderer, 0); }

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override {
    auto& record = static_cast<Detail::LayoutData&>(layoutData);
    record.cstyle = Reference<const Detail::CStyle>(mStyle.Get());
    const unsigned int index = record.layout_flags | mStyle->GetBlock().layoutFlags;
    accommodate = Detail::st_accommodatefns[index];
    if (aligns) align = aligns[index];
  }

  /// Sets the layout index: bits 0-5 into the record, 6-7 into the style.
  void SetIndex(unsigned int index) {
    GetLayoutData().layout_flags = static_cast<unsigned char>(index & 0x3Fu);
    mStyle->Edit().layoutFlags = static_cast<unsigned char>(index & 0xC0u);
    RebuildLayout(true);
  }

  ContentRenderer& Content() noexcept { return *mRenderer; }
  Detail::CStyleImpl& Style() noexcept { return *mStyle; }

  /// The align table the probe takes its align routine from; none aligns nothing.
  const LayoutFn* aligns = nullptr;
  const Detail::LayoutData& Record() const noexcept { return GetLayoutData(); }

 private:
  Reference<Detail::CStyleImpl, false> mStyle;
  Reference<ContentRenderer, false> mRenderer{new (Vantor::Heap{}) ContentRenderer()};
};

}  // namespace Vantor::GLX::Testing
