/*
 * Draws two layer lists on top of each other, weighted by a progress value read through mT.
 * CreateState builds one state per object: a holder array for the layers that need a state, and
 * two draw lists that pair each layer with its state. Measuring and aligning walk the holder array
 * only, while drawing walks the two lists, old layers first, so the new ones lie above them.
 */
#include "framework/gui/library/MorphLayer.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/tree/Matrix.h"

namespace Vantor::GLX::Detail {

namespace {

void DrawList(const Array<MorphLayer::Entry>& list, Core::Matrix& matrix, const Size& size, bool changed) {
  for (const MorphLayer::Entry& entry : list) entry.layer->OnDraw(matrix, size, *entry.state, changed);
}

}  // namespace

MorphLayer::MorphLayer(const CStyle::Layers& from, const CStyle::Layers& to, const float* t)
    : Layer(true), mFrom(from), mTo(to), mT(t) {}

Vantor::Object& MorphLayer::CreateState(GLX::Object& object) const {
  State& state = *new (Vantor::Heap{}) State();
  States& states = state.GetValue();
  states.states.Reserve(mFrom.GetSize() + mTo.GetSize());
  AddEntries(mFrom, object, states, states.from);
  AddEntries(mTo, object, states, states.to);
  return state;
}

void MorphLayer::AddEntries(const CStyle::Layers& layers, GLX::Object& object, States& states,
                            Array<Entry>& list) const {
  // Stateless layers share the null object, so DrawList can dereference every entry without a
  // test.
  Vantor::Object* none = &Vantor::Detail::gNullObject;
  for (const Reference<const Layer>& layer : layers) {
    if (!layer->NeedsState()) {
      list.Append(Entry{layer.Get(), none});
      continue;
    }
    Reference<Vantor::Object> made(layer->CreateState(object));
    // This element holds the reference; the list entry below is a bare pointer and owns nothing.
    states.states.Append(Stateful{layer.Get(), made});
    list.Append(Entry{layer.Get(), made.Get()});
  }
}

void MorphLayer::OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed,
                               bool& flag) const {
  for (Stateful& entry : static_cast<State&>(*state).GetValue().states) {
    // Each layer answers into fresh variables, and the maximum is taken per side: 40x10 and 30x20
    // need 40x20.
    Size size{};
    bool own = false;
    entry.layer->OnAccommodate(object, entry.state, size, own);
    needed.width = needed.width < size.width ? size.width : needed.width;
    needed.height = needed.height < size.height ? size.height : needed.height;
    flag = flag || own;
  }
}

void MorphLayer::OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& value) const {
  for (Stateful& entry : static_cast<State&>(*state).GetValue().states) {
    float own = 0;
    entry.layer->OnAlign(object, entry.state, own);
    value = value < own ? own : value;
  }
}

void MorphLayer::OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const {
  const States& states = static_cast<State&>(state).GetValue();
  // The matrix belongs to the caller, so its opacity is kept here and put back at the end.
  const float opacity = matrix.opacity;
  const float t = *mT;
  // At t = 0.25 the old layers get 0.75 * 1.25 = 0.9375 and the new ones 0.25 * 1.75 = 0.4375.
  matrix.opacity = opacity * (1 - t) * (1 + t);
  DrawList(states.from, matrix, size, changed);
  matrix.opacity = opacity * t * (2 - t);
  DrawList(states.to, matrix, size, changed);
  matrix.opacity = opacity;
}

}  // namespace Vantor::GLX::Detail
