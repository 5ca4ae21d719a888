#pragma once

#include "framework/core/Function.h"
#include "framework/core/Node.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

#include <utility>

namespace ORV {

/// A style registry: the look of widget types, so that code building a
/// dialog names the type of a widget (a StyledType wrapper) and never its
/// style. Each type has at most one styler, a callable that styles a new
/// object of the type; a type this registry does not know is asked of its
/// parent registry. Main thread only.
///
///   registry.Register<StyledType<Vantor::GLX::Button, 4>>(sheet.QueryChildByID(...));
///   StyledType<Vantor::GLX::Button, 4> option(registry, L"Animations");
class CSS : public Vantor::Node<CSS> {
  VANTOR_OBJECT_CLASS(CSS, Vantor::Object, "ORV::CSS")
 public:
  using Styler = Vantor::FnOfType<void(Vantor::GLX::Object& object)>;

  CSS() = default;
  ~CSS() override;

  /// Styles every later T with style (retained by the styler), in the place
  /// of an earlier styler of T. Returns style.
  template <class T>
  const Vantor::GLX::Style& Register(const Vantor::GLX::Style& style) {
    Vantor::Reference<Vantor::GLX::Style> held(const_cast<Vantor::GLX::Style*>(&style));
    SetStyler(Vantor::RunTimeTypeIndex<T>::value,
              Styler([held](Vantor::GLX::Object& object) { InitaliseWithStyle(object, held); }));
    return style;
  }
  /// Styles every later T with styler, in the place of an earlier one.
  template <class T>
  void Register(Styler styler) {
    SetStyler(Vantor::RunTimeTypeIndex<T>::value, std::move(styler));
  }

  /// Runs the styler of T, the static type of the wrapper (never the
  /// object's dynamic type, so a subclass looks like its wrapper), from this
  /// registry or the nearest ancestor that has one; with none, logs that the
  /// object is not styled and leaves it as it is.
  template <class T>
  void Apply(Vantor::GLX::Object& object) const {
    Apply(Vantor::RunTimeTypeIndex<T>::value, object);
  }

  /// The styler Register makes: sets style on object.
  static void InitaliseWithStyle(Vantor::GLX::Object& object, const Vantor::Reference<Vantor::GLX::Style>& style);

  /// The registry this one is a child of; null for a root.
  CSS* GetParent() const noexcept { return static_cast<CSS*>(GetList()); }

 private:
  void SetStyler(unsigned int typeIndex, Styler styler);
  void Apply(unsigned int typeIndex, Vantor::GLX::Object& object) const;

  /// By the run-time type index of the styled type.
  Vantor::Sequence<unsigned int, Styler> mStylers;
};

}  // namespace ORV
