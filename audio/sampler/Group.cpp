/*
 * Creates a sampler group with its four keyed components and keeps its optional label as bytes in
 * the settings property set. Create opens a record and calls Make, which allocates a GroupImpl;
 * that constructor runs the Group constructor here, then joins the component's group list. Label
 * reads fall back to a name built from the index when nothing is stored.
 */
#include "audio/sampler/Group.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/RecordContext.h"
#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/ObjectOf.h"


namespace Sampler {

namespace {

using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

// Group 3's matrix (part 3) gets 0x30003. The stride is 32 bits wide, so even index 0xFFFF
// multiplies without overflow.
Vantor::Key32 ComponentKey(std::uint16_t index, std::uint32_t part) noexcept {
  return Vantor::Key32(index * Group::kComponentKeyStride + part);
}

Vantor::Address LabelAddress() noexcept { return Vantor::Address::Of<Bytes>(kGroupLabel); }

}  // namespace

Group& Group::Create(Engine& engine) {
  // The record stays open until Make has returned, so the group's construction and its entry in
  // the list fall inside it.
  const Nodal::Component::Record record(engine.GetComponent(), RecordContext(kAddGroup).GetView());
  return Make(engine);
}

Group& Group::Make(Engine& engine) {
  ComponentImpl& component = engine.GetComponent();
  return *new (Vantor::Heap{}) GroupImpl(component, component.TakeGroupIndex());
}

// Members initialise in declaration order, so mParameters exists before the voice-effect component
// is given it. mProductData starts at the shared null object, so GetProductData has something to
// refer to until GroupImpl sets the real one.
Group::Group(ComponentImpl& component, std::uint16_t index)
    : mIndex(index),
      mComponent(&component),
      mSettings(new (Vantor::Heap{}) Nodal::PropertySet(component.GetAccess(), ComponentKey(index, 0))),
      mParameters(new (Vantor::Heap{}) Nodal::Param::Component(component.GetAccess(), ComponentKey(index, 1))),
      mVoiceFX(new (Vantor::Heap{}) Nodal::VoiceFX::Component(component.GetAccess(), component.GetTables().GetVoiceFXMap(),
                                                               *mParameters, ComponentKey(index, 2))),
      mMatrix(new (Vantor::Heap{}) Nodal::Matrix::Component(component.GetAccess(), component.GetTables().GetMatrixMap(),
                                                             ComponentKey(index, 3))),
      mProductData(Vantor::Detail::gNullObject) {}

Group::~Group() = default;

bool Group::GetStoredLabel(Vantor::WString& label) const {
  Vantor::Object* stored = nullptr;
  mSettings->GetProperties().OnQueryObject(LabelAddress(), stored);
  // A false return leaves label untouched; the type test has to come before the cast.
  if (!stored || !stored->IsA<Bytes>()) return false;
  Vantor::Data::Detail::Packer<Vantor::WString>::Unpack(static_cast<Bytes&>(*stored).GetValue().GetView(), label);
  return true;
}

Vantor::WString GetLabel(const Group& group) {
  Vantor::WString label;
  if (group.GetStoredLabel(label)) return label;
  label = group.GetComponent().GetEngineClass().GetConfig().groupName;
  label.Append(L' ');
  label.Append(Vantor::ToWString(group.GetIndex() + 1, 2).GetView());
  return label;
}

void SetLabel(Group& group, Vantor::WStringView label) {
  const Nodal::Component::Record record(group.GetSettings(), L"Set Label");
  Vantor::File::PropertySet& settings = group.GetSettings().GetProperties();
  if (label.Empty()) {
    // With the entry gone, GetLabel falls back to the default name.
    settings.OnRemoveObject(LabelAddress());
    return;
  }
  Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{}) Bytes());
  Vantor::Data::Detail::Packer<Vantor::WString>::Pack(label, static_cast<Bytes&>(*bytes).GetValue());
  settings.OnStoreObject(LabelAddress(), bytes);
}

void ClearLabel(Group& group) {
  const Nodal::Component::Record record(group.GetSettings(), L"Clear Label");
  group.GetSettings().GetProperties().OnRemoveObject(LabelAddress());
}

// Bus 9 masks to 1 and gives "3+4", so the index stays within the eight labels.
Vantor::WStringView GetOutputLabel(std::uint32_t bus) noexcept { return Vantor::WStringView(Detail::kOutputLabels[bus & 7u]); }

}  // namespace Sampler
