#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/StaticItem.h"

namespace ORV {

/// A sheet the product reads only when a view of it opens (an editor
/// window, a console panel), registered at program start by the unit that
/// reads it. The shell lists every one with its own files in the IDE as the
/// IDE comes on, so that the Builder offers it before anything read it.
///
///   const ORV::ProductSheet gEditorSheet(L"nimbus-editor.txt");
class ProductSheet final : public Vantor::Detail::StaticItem<ProductSheet> {
 public:
  /// Appended to the registry; name must outlive it (a literal).
  explicit ProductSheet(Vantor::WStringView name) noexcept : mName(name) {}

  Vantor::WStringView GetName() const noexcept { return mName; }

 private:
  Vantor::WStringView mName;
};

}  // namespace ORV
