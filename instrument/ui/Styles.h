#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "instrument/engine/Class.h"
#include "instrument/ui/StylePaths.h"
#include "shell/Graphics.h"

#include <array>

namespace Plexa {

/// The framework views' look: the sheet "plexa-styles.txt" read at the
/// interface size of one engine class, and the styles the views take from
/// it (StylePaths.h), so that a view styles itself with one pointer read:
///
///   object.SetStyle(styles->Get(StyleID::kHeaderUndo));
///
/// One instance per process, in static storage behind Plexa::styles: the
/// first holder builds it for its engine class (Aquire), every holder
/// retains it, and it is destroyed in place with the last reference, so the
/// next holder builds it again for its own class. The scale is fixed while
/// it lives. Main thread only.
class Styles : public Vantor::Singleton<Styles> {
  VANTOR_OBJECT_CLASS(Styles, Vantor::Object, "Plexa::Styles")
 public:
  /// The instance; built for engineClass when none is alive, else the one
  /// there (whatever its class). The caller gets no retain.
  static Styles& Aquire(const Engine::Class& engineClass) { return Singleton::Aquire(engineClass); }

  ~Styles() override;

  /// The style of row id; the null style when the sheets lack it.
  const Vantor::GLX::Style& Get(StyleID id) const noexcept { return *mStyles[static_cast<unsigned int>(id)]; }
  /// For a block outside the table (QueryChildByID with the null style).
  Vantor::GLX::StyleSheet& GetSheet() const noexcept { return *mSheet; }
  /// The sheet's block id, else the block of a sheet it includes (the last
  /// first); the null style when none has it.
  const Vantor::GLX::Style& Find(Vantor::Key32 id) const;

 private:
  friend class Vantor::Singleton<Styles>;

  explicit Styles(const Engine::Class& engineClass);

  /// Held for the shell's registry that the framework's sheet builds on.
  const Vantor::Reference<ORV::Graphics, false> mGraphics;
  const Vantor::Reference<Vantor::GLX::StyleSheet> mSheet;
  /// Into mSheet (or the null style), valid while it is held.
  std::array<const Vantor::GLX::Style*, kStyleCount> mStyles;
};

/// The instance's storage, valid from load on; the instance is there only
/// between a Styles::Aquire and the release of its last holder.
extern Styles* const styles;

/// The framework style of id while anyone holds the styles, else the null
/// style: views made before the first main view still get a style.
const Vantor::GLX::Style& StyleOrNull(StyleID id) noexcept;

/// The interface scale of engineClass's sheets: the size the user chose for
/// the class's root, else 1.125 (in the framework's own host 1.0 for any class but
/// the product's).
float GetStyleSheetScale(const Engine::Class& engineClass);

namespace Detail {

/// The scale of engineClass's sheets when the user chose none, in a product
/// (frameworkHost false) or in the framework's host, whose product is product.
float DefaultStyleSheetScale(const Engine::Class& engineClass, bool frameworkHost,
                             const Engine::Class* product) noexcept;

}  // namespace Detail

/// The sheet of name at engineClass's scale, from the desktop's pool, its
/// errors going to the shell's IDE. The pool keeps one sheet per name, read
/// at the scale of its first retrieval.
Vantor::Reference<Vantor::GLX::StyleSheet> RetrieveStyleSheet(const Engine::Class& engineClass,
                                                               Vantor::WStringView name);

}  // namespace Plexa
