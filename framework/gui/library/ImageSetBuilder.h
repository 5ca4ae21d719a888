#pragma once

// A style's @Bitmap block becomes its image set (Detail::CreateImageSet),
// stored under the block's name; a rule that makes no images stores the null
// set, so the name does not fall through to a set of the same name further
// out.

namespace Vantor::GLX::Detail {

/// Marks image sets as resources a style holds (kResourceRTTIDs[1]). The
/// library calls it as it starts, which also links the "Bitmap" builder in.
void MarkImageSetsAsResources() noexcept;

}  // namespace Vantor::GLX::Detail
