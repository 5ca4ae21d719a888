#pragma once

#include "audio/network/DocumentModule.h"
#include "framework/core/ArrayView.h"

#include <utility>

namespace Plexa::Engine::Detail {

/// Completes a network module that leaves its file-format hook open (the
/// host input and output modules) into the type that is built and
/// destroyed. Such a module has no documents of its own: its file extension
/// is empty.
///
///   auto& in = *new (Vantor::Heap{}) ModuleOfType<Nodal::ExtIn>(network);
///   in.Attach(network.GetRoot().GetAccess(in.GetAccess(access)));
template <class T>
class ModuleOfType final : public T {
 public:
  template <class... Arguments>
  explicit ModuleOfType(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...) {}

  Vantor::WStringView OnGetFileExtension() const override { return {}; }
};

}  // namespace Plexa::Engine::Detail
