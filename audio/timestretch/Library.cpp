#include "audio/timestretch/Library.h"

#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/Log.h"
#include "audio/timestretch/Properties.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/Constants.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"

#include <cmath>
#include <cstddef>

namespace Chrona {

namespace {

using Holder = Vantor::Detail::The<Library>;
using Storage = Vantor::Detail::StaticStorage<Holder>;

// The null objects are members of the library in static storage: their
// addresses are fixed before the library is built, which lets the null
// instances point at them from the start. Offsets rather than member access,
// since there is no object there yet; the library is the holder's only base.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <class T>
T* InStorage(std::size_t offset) noexcept {
  return reinterpret_cast<T*>(Storage::bytes + offset);
}
constexpr std::size_t kNullAnalysisOffset = offsetof(Library, nullAnalysis);
constexpr std::size_t kNullPlayerOffset = offsetof(Library, nullPlayer);
#pragma GCC diagnostic pop

}  // namespace

}  // namespace Chrona

// The unit's start-up objects, in the order they are built.

template <>
Chrona::Analysis* Vantor::Detail::NullInstance<Chrona::Analysis>::instance =
    Chrona::InStorage<Chrona::Analysis>(Chrona::kNullAnalysisOffset);
template <>
Chrona::Player* Vantor::Detail::NullInstance<Chrona::Player>::instance =
    Chrona::InStorage<Chrona::Player>(Chrona::kNullPlayerOffset);

namespace Chrona {

Vantor::Debug::Namespace log(Vantor::CStringView("Chrona"), Vantor::Debug::kAllOutputs);

namespace Detail {

namespace {
constexpr Vantor::WStringView Name(const wchar_t* text, unsigned int length) noexcept { return {text, length}; }
}  // namespace

// The keys of BlockSize, HopSize, Threshold, Snap, Ref and Loop are those of
// their names; the others are fixed numbers that stored settings carry.
const PropertyDef kBlockSize{Name(L"BlockSize", 9), Vantor::Key32("BlockSize"), 512, 8192, 2048, 1, nullptr};
const PropertyDef kHopSize{Name(L"HopSize", 7), Vantor::Key32("HopSize"), 64, 512, 128, 1, nullptr};
const PropertyDef kHorizontalAverage{Name(L"Hor Avg", 7), Vantor::Key32(0xB73F28CAu), 1, 8, 4, 1, nullptr};
const PropertyDef kVerticalAverageWidth{Name(L"Vert Avg +/-", 12), Vantor::Key32(0x75476D1Au), 0, 16, 8, 1, nullptr};
const PropertyDef kSnap{Name(L"Snap", 4), Vantor::Key32("Snap"), 0, 8, 4, 1, nullptr};
const PropertyDef kMonoFill{Name(L"MonoFill Div", 12), Vantor::Key32(0xF498EE05u), 0, 32, 4, 1, nullptr};
const PropertyDef kFill{Name(L"PolyFill", 8), Vantor::Key32(0x7C853F0Cu), 0, 512, 0, 1, nullptr};
const PropertyDef kFillDiv{Name(L"PolyFill Div", 12), Vantor::Key32(0x0CF8A2CFu), 1, 32, 4, 1, nullptr};
const PropertyDef kEnhance{Name(L"Desmear", 7), Vantor::Key32(0x98ECF9E2u), 0, 1, 1, 0, nullptr};
const PropertyDef kReference{Name(L"Ref", 3), Vantor::Key32("Ref"), 0, 1, 0, 0, nullptr};
const PropertyDef kLoop{Name(L"Loop", 4), Vantor::Key32("Loop"), 0, 1, 1, 0, nullptr};
const PropertyDef kThreshold{Name(L"Threshold", 9), Vantor::Key32("Threshold"), 0, 6, 1, 0, &GetThresholdDisplay};

namespace {
const PropertyDef g_properties[] = {kBlockSize, kHopSize, kHorizontalAverage, kVerticalAverageWidth,
                                    kThreshold, kSnap,    kMonoFill,          kFill,
                                    kFillDiv,   kEnhance, kReference};
}  // namespace

const PropertyDef kPlayerHopSizeRatio{Vantor::WStringView(), Vantor::Key32(0x011D1206u), 1, 4, 1, 0, nullptr};
const PropertyDef kPlayerStride{Vantor::WStringView(), Vantor::Key32(0xD1EE9A90u), 1, 4, 1, 0, nullptr};
const PropertyDef kPlayerExpandMono{Vantor::WStringView(), Vantor::Key32(0x764F44BEu), 0, 1, 1, 0, nullptr};

Vantor::ArrayViewOfType<const PropertyDef> GetPropertyDefs() noexcept {
  return {g_properties, static_cast<unsigned int>(std::size(g_properties))};
}

}  // namespace Detail

// The gains of -0.75, -1.5 and -3 dB, as powers of two.
const float FftPlayer::kGainCorrection[FftPlayer::kHopSizeChoices] = {std::exp2(-0.12457379f), std::exp2(-0.24914758f),
                                                                      std::exp2(-0.49829516f)};

// The library.

Plan::Plan(std::uint32_t points) : size(points), transform(points), window(transform, true) {}

Library::Library() : sharedPlan(kFftSize) {
  cachePath = Vantor::System::GetPath(Vantor::System::kFolderCaches);
  cachePath.Append(Vantor::WStringView(L"Chrona", 6));
  cachePath.Append(static_cast<wchar_t>(Vantor::File::kStroke.GetData()[0]));
  // An existing folder is the normal case; a folder that cannot be made
  // only makes the cache writes fail later.
  Vantor::System::CreateDirectory(cachePath.GetView());
  for (unsigned int j = 0; j < kBinRampCount; ++j) {
    const auto first = static_cast<float>(j);
    binRamp[j] = Vantor::Vec::TypeV4{first, first + 1.0f, first + 2.0f, first + 3.0f};
  }
  for (unsigned int k = 0; k < kFftSize; ++k) binTable[k] = static_cast<float>(k);
}

Library::~Library() = default;

Vantor::Object* AquireLibrary() { return &Holder::Aquire(); }

const Vantor::WString& GetCachePath() noexcept {
  if (!Holder::IsAwake()) return *Vantor::Detail::NullInstance<Vantor::WString>::instance;
  return Holder::Aquire().cachePath;
}

Library& Detail::UseLibrary() {
  if (!Holder::IsAwake()) Holder::Aquire().Retain();
  return Holder::Aquire();
}

}  // namespace Chrona
