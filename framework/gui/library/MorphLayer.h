#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Layer.h"

namespace Vantor::GLX::Detail {

/// The one layer of a list that differs between the ends of a morph: it
/// draws the old layers fading out at o(1 - t²) and the new ones fading in
/// at o·t(2 - t), so both show at 0.75 halfway.
class MorphLayer final : public Layer {
  VANTOR_OBJECT_CLASS(MorphLayer, Layer, "GLX::Detail::MorphLayer")
 public:
  /// A layer and the state it draws with.
  struct Entry {
    const Layer* layer;
    Vantor::Object* state;
  };
  struct Stateful {
    const Layer* layer;
    Reference<Vantor::Object> state;
  };
  /// An object's states: those of the stateful layers, reserved for both
  /// lists at once so that the lists' entries may point into it, and the
  /// two lists.
  struct States {
    Array<Stateful> states;
    Array<Entry> from;
    Array<Entry> to;
  };
  using State = ObjectOf<States>;

  MorphLayer(const CStyle::Layers& from, const CStyle::Layers& to, const float* t);

  Vantor::Object& CreateState(GLX::Object& object) const override;
  void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed, bool& flag) const override;
  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& value) const override;
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const override;

 private:
  void AddEntries(const CStyle::Layers& layers, GLX::Object& object, States& states, Array<Entry>& list) const;

  CStyle::Layers mFrom;
  CStyle::Layers mTo;
  const float* mT;
};

}  // namespace Vantor::GLX::Detail
