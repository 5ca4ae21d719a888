#include "framework/gui/library/Layer.h"

#include "framework/gui/library/Library.h"

template <>
Vantor::GLX::Detail::Layer* Vantor::Detail::NullInstance<Vantor::GLX::Detail::Layer>::instance =
    &Vantor::GLX::Detail::g_nulllayer;

namespace Vantor::GLX::Detail {

constinit NullLayer g_nulllayer;

const Layer& Layer::Create(Key32 name, const Style& style, const PropertyTable& properties) {
  const CreateFn none = &NullLayer::Create;
  return (*library->GetLayerFactory().SearchValue(name, &none))(style, properties);
}

Vantor::Object& Layer::CreateState(GLX::Object&) const { return Vantor::Detail::gNullObject; }

void Layer::OnAccommodate(GLX::Object&, Reference<Vantor::Object>&, Size&, bool&) const {}

void Layer::OnAlign(GLX::Object&, Reference<Vantor::Object>&, float&) const {}

const Layer& NullLayer::Create(const Style&, const PropertyTable&) { return g_nulllayer; }

namespace {

void AppendNoKinds() noexcept {}

}  // namespace

void (*gAppendToolkitLayerKinds)() noexcept = &AppendNoKinds;

void BuildLayerFactory(LayerFactory& factory) {
  gAppendToolkitLayerKinds();
  for (const Layer::Class* kind = Layer::Class::GetFirst(); kind; kind = kind->GetNext())
    if (kind->enabled) factory.Retrieve(Key32(kind->GetName())) = kind->GetCreate();
}

}  // namespace Vantor::GLX::Detail
