#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/render/Font.h"

// Shortening a one-line text in place to a maximum width, as the font
// measures it. A text no wider than the width stays as it is. Each search
// measures the whole remaining text at every step, so the cost grows with
// the square of the length: meant for labels.

namespace Vantor::GLX::Detail {

/// "...": three full stops, not the ellipsis character.
inline constexpr WStringView kEllipsis{L"...", 3};
/// What stands for the folders a shortened path lost.
inline constexpr WStringView kPathPrefix{L".../", 4};

/// Cuts characters from the end and appends "...".
void TruncateRight(const Font& font, float maxWidth, WString& text);
/// Cuts characters from the start and puts "..." in front.
void TruncateLeft(const Font& font, float maxWidth, WString& text);
/// Drops leading folders behind ".../", one at a time, keeping the file name
/// whole while ".../" and the name fit; otherwise the path shortened as
/// TruncateLeft does.
void TruncatePath(const Font& font, float maxWidth, WString& text);

}  // namespace Vantor::GLX::Detail
