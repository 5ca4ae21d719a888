/*
 * Fills the tables of modulation sources and destinations and finds entries by key. Registration
 * order sets the indexes that the processor's compile step works with. Lookups scan from the
 * front, so a key registered twice answers with its first entry.
 */
#include "audio/network/MatrixMap.h"

#include "framework/core/Assert.h"

namespace Nodal::Matrix {

namespace {

constexpr wchar_t kNone[] = L"None";

template <class Entry>
int FindFirst(const Vantor::Array<Entry>& entries, Vantor::Key32 key) noexcept {
  for (unsigned int i = 0; i < entries.GetSize(); ++i)
    if (entries[i].key == key) return static_cast<int>(i);
  // Callers test the sign before they cast to unsigned, where -1 would become a huge index.
  return -1;
}

}  // namespace

Map::Map() {
  mNoneSource.name = kNone;
  mNoneDest.name = kNone;
}

void Map::RegisterSource(Vantor::Key32 key, Vantor::WStringView name, bool varying, bool bipolar,
                         std::uint32_t offset) {
  // The processor accesses four floats at this offset as one vector: 32 passes, 20 does not.
  VANTOR_ASSERT(offset % kAlignment == 0);
  mSources.Append(Source{key, Vantor::WString(name), varying, bipolar, offset});
}

void Map::RegisterDest(Vantor::Key32 key, Vantor::WStringView name, bool varying, float range, std::uint32_t offset) {
  VANTOR_ASSERT(offset % kAlignment == 0);
  mDests.Append(Dest{key, Vantor::WString(name), varying, false, range, offset});
}

// Only the missing range argument selects this overload, so dropping it from a call turns an
// additive destination into a scaling one.
void Map::RegisterDest(Vantor::Key32 key, Vantor::WStringView name, bool varying, std::uint32_t offset) {
  VANTOR_ASSERT(offset % kAlignment == 0);
  mDests.Append(Dest{key, Vantor::WString(name), varying, true, 1.0f, offset});
}

const Source& Map::GetSourceByID(Vantor::Key32 key) const noexcept {
  const int index = FindSource(key);
  return index < 0 ? mNoneSource : mSources[static_cast<unsigned int>(index)];
}

int Map::FindSource(Vantor::Key32 key) const noexcept { return FindFirst(mSources, key); }

const Dest& Map::GetDestByID(Vantor::Key32 key) const noexcept {
  const int index = FindDest(key);
  return index < 0 ? mNoneDest : mDests[static_cast<unsigned int>(index)];
}

int Map::FindDest(Vantor::Key32 key) const noexcept { return FindFirst(mDests, key); }

}  // namespace Nodal::Matrix
