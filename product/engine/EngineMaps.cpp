#include "framework/core/Conversions.h"
#include "product/engine/CreateMap.h"
#include "product/engine/EngineImpl.h"

// The engine's answer to every sampler refresh: the drum-map elements, the
// slice map and the key map, each rebuilt from the groups.

namespace Kerf {

Sampler::Map& EngineImpl::OnCreateMap() {
  // Renderings no map plays any more (a slice moved, a tail changed) go.
  mPlayback.renderings.Purge();
  auto& groups = GetComponent().GetGroups();
  const auto count = static_cast<std::uint16_t>(groups.GetCount());
  mElements.SetSize(count);
  mKeyRange = {GetRootKey(), static_cast<std::uint8_t>(count)};
  Vantor::Key32 candidate = groups.IsEmpty() ? mFocus : Vantor::Key32(groups.begin()->GetIndex());
  unsigned int i = 0;
  for (Sampler::Group& group : groups) {
    Element& element = mElements[i];
    element.key = Vantor::Key32(group.GetIndex());
    element.label = Vantor::WString(Vantor::WStringView(L"Slice "));
    element.label.Append(Vantor::ToWString(i + 1, 2u).GetView());
    element.object = Vantor::Reference<Vantor::Object>(group.GetParameters());
    if (element.key == mFocus) candidate = element.key;
    ++i;
  }
  SetFocus(candidate);
  BuildSliceMap();
  if (IsNoteLearning()) return *new (Vantor::Heap{}) NullMap(GetComponent());
  return CreateMapTable::kFunctions[GetCreateIndex(GetSessionFlags(), mSlices.flags)](*this, mSlices);
}

}  // namespace Kerf
