#include "framework/core/TBinder.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ImageLayer;

/// The class of a layer as C++ spells it.
std::string ClassName(const Detail::Layer& layer) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(layer).name(), nullptr, nullptr, &status);
  std::string text = status == 0 ? name : typeid(layer).name();
  std::free(name);
  return text;
}

std::string Flag(unsigned int index, unsigned int bit) { return (index >> bit) & 1 ? "true" : "false"; }

/// The five flags the strategies share, as template arguments.
std::string FiveFlags(unsigned int index) {
  return Flag(index, 0) + ", " + Flag(index, 1) + ", " + Flag(index, 2) + ", " + Flag(index, 3) + ", " + Flag(index, 4);
}

/// The class the strategy table gives entry index with fit, the repeated one
/// aside: fitted with 1 to 3, else common with Width, Height, Bound or
/// Aligned, else fast.
std::string ExpectedClass(unsigned int index, unsigned int fit) {
  const std::string prefix = "Vantor::GLX::Detail::ImageLayer::";
  if ((index & ImageLayer::kFitted) && fit >= 1 && fit <= 3)
    return prefix + "FitImplementation<" + FiveFlags(index) + ", (Vantor::GLX::Detail::ImageLayer::Fit)" +
           std::to_string(fit) + ">";
  if (!(index & ImageLayer::kFitted) && (index & 0x2E))
    return prefix + "CommonImplementation<" + FiveFlags(index) + ">";
  return prefix + "FastImplementation<" + Flag(index, 0) + ", " + Flag(index, 4) + ">";
}

/// The repeated layers, by the five flags.
struct RepeatedBinder {
  using Function = const Detail::Layer& (*)(const ImageLayer::Record& record);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ImageLayer::MakeRepeated<kFlags...>;
  }
};
constexpr const auto& kRepeated = Vantor::Detail::TBinder<RepeatedBinder, 5>::kFunctions;

class ImageLayerStrategyTest : public HeldLibraryTest {};

TEST_F(ImageLayerStrategyTest, EveryEntryMakesTheClassAndStateOfTheStrategyTable) {
  for (unsigned int index = 0; index < 128; ++index) {
    // Without Fitted the parser leaves fit 0; with it 1 to 4, and 0 from a record made elsewhere.
    const unsigned int lastFit = index & ImageLayer::kFitted ? 4 : 0;
    for (unsigned int fit = 0; fit <= lastFit; ++fit) {
      ImageLayer::Record record;
      record.flags = static_cast<unsigned char>(index);
      record.fit = fit;
      record.image = ImageLayer::NullImage();
      const std::string what = "entry " + std::to_string(index) + ", fit " + std::to_string(fit);
      const Reference<const Detail::Layer> layer(Detail::CreateImplementation<ImageLayer>(record, record.flags));
      ASSERT_TRUE(layer->IsA<ImageLayer>()) << what;
      EXPECT_EQ(static_cast<const ImageLayer&>(*layer).GetIndex(), index) << what;
      if (index & ImageLayer::kFitted && fit == ImageLayer::kRepeat) {
        // Whatever class the repeated strategy is, that of the same five flags; Aligned changes nothing.
        const Reference<const Detail::Layer> repeated(kRepeated[index & 0x1F](record));
        const Detail::Layer& made = *layer;
        const Detail::Layer& expected = *repeated;
        EXPECT_EQ(typeid(made), typeid(expected)) << what;
        EXPECT_TRUE(layer->NeedsState()) << what;
        continue;
      }
      EXPECT_EQ(ClassName(*layer), ExpectedClass(index, fit)) << what;
      const bool fast = ClassName(*layer).find("FastImplementation") != std::string::npos;
      EXPECT_EQ(layer->NeedsState(), !fast || (index & ImageLayer::kAutofit) != 0) << what;
    }
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
