#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "product/editor/StylePaths.h"
#include "shell/CSS.h"
#include "shell/Property.h"
#include "shell/StyledType.h"

#include <array>

namespace Kerf {

/// The slice editor's look: the sheet "kerf-styles.txt", the styles its
/// parts take from it (StylePaths.h) and the styler of its property rows,
/// so that a part styles itself with one pointer read:
///
///   button.SetStyle(styles->Get(StyleID::kPropertiesTrim));
///   Kerf::Styles::InitDragEdit(row);
///
/// One instance per process, in static storage behind Kerf::styles, shared
/// by every editor page: the first page builds it (Aquire), each page
/// retains it, and the last release destroys it in place, so the next page
/// builds it again from the sheet as it is then. A registry of its own, no
/// parent: a type it has no styler for is not styled. Main thread only.
class Styles : public ORV::CSS {
  VANTOR_OBJECT_CLASS(Styles, ORV::CSS, "Kerf::Styles")
 public:
  /// The styled property row: a value drag field with a key label.
  using PropertyRow = ORV::StyledType<
      ORV::Property<Vantor::GLX::Object, Vantor::GLX::DragEdit, Vantor::GLX::Label>, 4>;

  /// The instance, built when none is alive; the caller gets no retain.
  static Styles& Aquire();
  static bool IsAwake() noexcept;

  ~Styles() override;

  /// The style of row id; the null style when the sheet lacks it.
  const Vantor::GLX::Style& Get(StyleID id) const noexcept { return *mStyles[static_cast<unsigned int>(id)]; }
  Vantor::GLX::StyleSheet& GetSheet() const noexcept { return *mSheet; }

  /// What the registry gives a property row, set directly: the row
  /// Properties > KeyValue, its label "key" and its field "value".
  static void InitDragEdit(PropertyRow& row);

 protected:
  Styles();

 private:
  const Vantor::Reference<Vantor::GLX::StyleSheet> mSheet;
  /// Into mSheet (or the null style), valid while it is held.
  std::array<const Vantor::GLX::Style*, kStyleCount> mStyles;
};

/// The instance's storage, valid from load on; the instance is there only
/// between a Styles::Aquire and the release of its last holder.
extern Styles* const styles;

}  // namespace Kerf
