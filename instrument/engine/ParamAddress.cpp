/*
 * Names a parameter by module uids and two keys, turns that name into bytes and back, and finds
 * the parameter again in a live module tree. Create climbs from the component's module to the root
 * and stores the uids on the way; Walk goes through them backwards, from root to target, for both
 * Locate methods and Validate. Input that can't be resolved or read in full yields an address with
 * the null address's content instead of an error.
 */
#include "instrument/engine/ParamAddress.h"

#include "instrument/engine/Module.h"

namespace Plexa::Engine {

namespace {

constexpr unsigned int kVersion0Size = 32;
constexpr unsigned int kVersion1Skipped = 4;

// Constant initialization makes the null address ready before any dynamic initializer runs.
constinit ParamAddressBase gNullAddress;

/// The module path reaches from root: each uid from the last (the root's
/// child) to the first (the target), the first child with that uid at each
/// level. Null when a level has none.
const Module* Walk(const Module& root, ParamAddress::ModuleID path) {
  const Module* at = &root;
  // Path {7, 3} looks up 3 under root, then 7 under that child. An empty path gives root itself.
  for (unsigned int level = path.GetSize(); level-- > 0 && at;) at = GetChildByID(*at, path[level]);
  return at;
}

/// The first parameter component of module whose key is componentKey, or null.
Nodal::Param::Component* FirstParameterSet(const Module& module, Vantor::Key32 componentKey) {
  for (Nodal::Component& component : module.GetComponents())
    if (component.GetKey() == componentKey && component.IsA<Nodal::Param::Component>())
      return &static_cast<Nodal::Param::Component&>(component);
  return nullptr;
}

// ID 0x0000000200000001 splits into component key 1 and parameter key 2.
Vantor::Key32 ComponentKey(std::uint64_t paramId) noexcept { return Vantor::Key32(static_cast<std::uint32_t>(paramId)); }
Vantor::Key32 ParameterKey(std::uint64_t paramId) noexcept {
  return Vantor::Key32(static_cast<std::uint32_t>(paramId >> 32));
}

Vantor::Reference<ParamAddress> DecodeVersion1(Vantor::Data::Decoder& decoder) {
  std::uint32_t uid = 0;
  Vantor::Key32 component;
  Vantor::Key32 parameter;
  Vantor::Data::Decode(decoder, uid);
  Vantor::Data::Decode(decoder, component);
  decoder.Skip(kVersion1Skipped);
  Vantor::Data::Decode(decoder, parameter);
  if (decoder.IsFailed()) return new (Vantor::Heap{}) ParamAddressImpl();
  Vantor::Array<std::uint32_t> path;
  path.Append(uid);
  return new (Vantor::Heap{}) ParamAddressImpl(MakeParamID(component, parameter), std::move(path));
}

Vantor::Reference<ParamAddress> DecodeVersion2(Vantor::Data::Decoder& decoder) {
  Vantor::Key32 component;
  Vantor::Key32 parameter;
  std::uint8_t count = 0;
  Vantor::Data::Decode(decoder, component);
  Vantor::Data::Decode(decoder, parameter);
  Vantor::Data::Decode(decoder, count);
  Vantor::Array<std::uint32_t> path;
  // A failed read up to here leaves the path empty; otherwise a count of 2 makes room for 8 bytes
  // of uids.
  path.SetSize(decoder.IsFailed() ? 0 : count);
  decoder.Read(path.GetData(), path.GetSize() * sizeof(std::uint32_t));
  if (decoder.IsFailed()) return new (Vantor::Heap{}) ParamAddressImpl();
  return new (Vantor::Heap{}) ParamAddressImpl(MakeParamID(component, parameter), std::move(path));
}

}  // namespace

Vantor::Reference<ParamAddress> ParamAddress::Create(const Module& root, const Nodal::Param::Component& component,
                                                     unsigned int index) {
  Vantor::Array<std::uint32_t> path;
  const Nodal::Module* at = &component.GetModule();
  // The climb ends at the null module, not at a null pointer, so reaching it means root isn't
  // among the ancestors. A component in root itself skips the loop and gets an empty path with its
  // real keys.
  const Nodal::Module* const top = Vantor::Detail::NullInstance<Nodal::Module>::instance;
  for (; at != &root; at = at->GetParentModule()) {
    if (at == top || !at->IsA<Module>()) return new (Vantor::Heap{}) ParamAddressImpl();
    path.Append(static_cast<const Module*>(at)->GetUID());
  }
  // The slot's key is stored, not its index, so the address doesn't depend on the order of the
  // slots.
  const std::uint64_t paramId = MakeParamID(component.GetKey(), component.GetAllocation().GetKey(index));
  return new (Vantor::Heap{}) ParamAddressImpl(paramId, std::move(path));
}

Vantor::Reference<ParamAddress> ParamAddress::Decode(Vantor::Data::Decoder& decoder, unsigned int version) {
  switch (version) {
    case 0:
      // The bytes are skipped so that the decoder stands at whatever follows the address.
      decoder.Skip(kVersion0Size);
      return new (Vantor::Heap{}) ParamAddressImpl();
    case 1:
      return DecodeVersion1(decoder);
    case 2:
      return DecodeVersion2(decoder);
    default:
      return new (Vantor::Heap{}) ParamAddressImpl();
  }
}

Nodal::Param::Component* ParamAddressBase::LocateParameterSet(Module& root) const {
  const Module* target = Walk(root, mPath);
  return target ? FirstParameterSet(*target, ComponentKey(mParamID)) : nullptr;
}

ParamRef ParamAddressBase::Locate(Module& root) const {
  const Module* target = Walk(root, mPath);
  if (!target) return ParamRef();
  return ParamRef::Locate(*target, mParamID);
}

bool ParamAddressBase::Validate(const Module& root) const {
  const Module* target = Walk(root, mPath);
  const Nodal::Param::Component* set = target ? FirstParameterSet(*target, ComponentKey(mParamID)) : nullptr;
  if (!set) return false;
  for (const Vantor::Key32 key : set->GetAllocation().GetKeys())
    if (key == ParameterKey(mParamID)) return true;
  return false;
}

void ParamAddressBase::Encode(Vantor::Data::Encoder& encoder) const {
  // The field order must match DecodeVersion2; with a path of two uids the encoding takes 17
  // bytes.
  Vantor::Data::Encode(encoder, ComponentKey(mParamID));
  Vantor::Data::Encode(encoder, ParameterKey(mParamID));
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(mPath.GetSize()));
  for (const std::uint32_t uid : mPath) Vantor::Data::Encode(encoder, uid);
}

// Compares content through the other address's virtual getters, so an address that failed to
// decode equals the null address. Sizes are compared first, which keeps the indexing in range.
bool ParamAddressBase::operator==(const ParamAddress& other) const {
  const ModuleID path = other.GetModuleID();
  if (path.GetSize() != mPath.GetSize()) return false;
  for (unsigned int level = mPath.GetSize(); level-- > 0;)
    if (path[level] != mPath[level]) return false;
  return other.GetParamID() == mParamID;
}

ParamAddressImpl::ParamAddressImpl(std::uint64_t paramId, Vantor::Array<std::uint32_t>&& path) noexcept
    : mUIDs(std::move(path)) {
  mParamID = paramId;
  // The view points into this object's own mUIDs, so it is taken only after the array has moved
  // in.
  mPath = mUIDs.GetView();
}

}  // namespace Plexa::Engine

namespace Vantor::Detail {
template <>
constinit Plexa::Engine::ParamAddress* NullInstance<Plexa::Engine::ParamAddress>::instance =
    &Plexa::Engine::gNullAddress;
}  // namespace Vantor::Detail
