#pragma once

#include "audio/network/Component.h"
#include "audio/network/Transaction.h"
#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "instrument/ui/Selection.h"

namespace Sampler {

class Engine;

/// The groups of one sampler engine that every sampler view edits at once.
/// A group stays selected while it belongs to this engine and has not been
/// discarded; an emptied selection falls back to the engine's first group.
/// Each group hands out its parameters, voice effects, matrix and settings
/// as its components. Any change of the engine module (bar the notice that
/// its properties are about to be saved) asks for revalidation and tells
/// the views, with every flag set. Main thread.
class Selection final : public Plexa::Selection<Nodal::Module, Vantor::Object> {
  VANTOR_OBJECT_CLASS(Selection, Plexa::AbstractSelection, "Sampler::Selection")
 public:
  /// Empty; listens to engine's changes for its life.
  explicit Selection(Engine& engine);

  Engine& GetEngine() const noexcept { return *mEngine; }
  /// Every group of the engine in list order, the focus kept; true when the selection changed.
  bool SelectAll();

  /// A group of this engine that is not pending deletion.
  bool OnValidate(const Vantor::Object& object) const override;
  /// Selects the first group; logs when the engine has none.
  void OnClear() override;
  /// The group's parameters, voice effects, matrix or settings, the first of componentClass.
  Vantor::Object* OnGetComponent(Vantor::Object& object, const Vantor::ObjectClass& componentClass) override;

 private:
  void OnEngineChanged(unsigned int code);

  Vantor::Reference<Engine> mEngine;
  Vantor::SignalListener<unsigned int> mListener;
};

/// Open undo records, closed as the last reference lets them go.
using Records = Vantor::ObjectOf<Vantor::Array<Vantor::Reference<Vantor::ObjectOf<Nodal::Component::Record>>>>;

/// One open record labelled label on the settings of every selected group,
/// in selection order, all joining one undo step.
Vantor::Reference<Records> BeginPropertySetTransaction(Plexa::Selection<Nodal::Module, Vantor::Object>& selection,
                                                       Vantor::WStringView label);

}  // namespace Sampler
