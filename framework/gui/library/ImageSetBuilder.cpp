#include "framework/gui/library/ImageSetBuilder.h"

#include "framework/gui/library/Style.h"
#include "framework/gui/render/ImageSet.h"

namespace Vantor::GLX::Detail {

namespace {

File::PropertySheet::Item BuildImageSet(PreCompiledResource& block, Key32) {
  return {Reference<Vantor::Object>(CreateImageSet(block)), RunTimeTypeIndex<ImageSet>::value};
}

ResourceBuilder gImageSetBuilder(Key32("Bitmap"), &BuildImageSet);

}  // namespace

void MarkImageSetsAsResources() noexcept { kResourceRTTIDs[1] = RunTimeTypeIndex<ImageSet>::value; }

}  // namespace Vantor::GLX::Detail
