#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/DragEdit.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TextEdit.h"

#include <type_traits>

namespace ORV {

namespace Detail {

/// A row's value widget as a row makes it: a single-line text edit, or a
/// label with an empty, uncut text, or the widget's own default.
template <class T>
T MakeRowValue() {
  if constexpr (std::is_same_v<T, Vantor::GLX::TextEdit>)
    return T(false);
  else if constexpr (std::is_base_of_v<Vantor::GLX::Label, T>)
    return T(Vantor::WStringView(), Vantor::GLX::Text::kClipNone);
  else
    return T();
}

// The steps each kind of value takes: the label lets clicks through to the
// row, the editable ones take the focus, every one shows text cut at the
// right.
void PrepareRowValue(Vantor::GLX::Label& value, Vantor::WStringView text);
void PrepareRowValue(Vantor::GLX::TextEdit& value, Vantor::WStringView text);
void PrepareRowValue(Vantor::GLX::DragEdit& value, Vantor::WStringView text);
void PrepareRowValue(Vantor::GLX::Button& value, Vantor::WStringView text);

/// The steps every row takes: fitted heights, a name that ignores the mouse
/// and shows name cut at the right, name then value side by side.
void ArrangeRow(Vantor::GLX::Object& row, Vantor::GLX::Object& value, Vantor::GLX::Label& key,
                Vantor::WStringView name);
/// Gives key and value the sub-styles of the row style style, read once per
/// style.
void StyleRow(const Vantor::GLX::Style& style, Vantor::GLX::Object& value, Vantor::GLX::Label& key);

}  // namespace Detail

/// A labelled row: a name and a value side by side in one container, styled
/// from one row style whose children "key" and "value" style the two parts.
/// The container is the whole row (a plain object, a chooser that opens a
/// menu, a button); the value is a label, a text field, a button or a drag
/// editor. Owners reach the parts as members. Rows are normally made as
/// shell-styled types, which pick the row style. Main thread only.
///
///   ORV::Property<Vantor::GLX::Object, Vantor::GLX::Label> row(L"Renderer", L"OpenGL");
template <class Container, class Value, class Key = Vantor::GLX::Label>
class Property : public Container {
  static_assert(std::is_same_v<Key, Vantor::GLX::Label>, "a row's name is a label");

 public:
  /// A row named name showing value.
  Property(Vantor::WStringView name, Vantor::WStringView valueText)
      : value(Detail::MakeRowValue<Value>()), key(Detail::MakeRowValue<Key>()) {
    Detail::PrepareRowValue(value, valueText);
    Detail::ArrangeRow(*this, value, key, name);
  }
  ~Property() override = default;

  void OnSetStyle(const Vantor::GLX::Style& style) override {
    Container::OnSetStyle(style);
    Detail::StyleRow(style, value, key);
  }

  Value value;
  Key key;
};

}  // namespace ORV
