#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/render/Font.h"

// The fonts' storage, owned by the GUI library like the geometry's
// workspaces: the font table, which keeps every font the library's life long
// under the 64-bit hash of its face descriptions, the scratch list of face
// descriptions that reading a font rule fills, and the resource pool font
// files are read from (the desktop's).
//
// The library calls CreateFonts as it starts, after the null instances, and
// ReleaseFonts as it ends, inside graphics access and before the null
// instances go. The atlases are made through the geometry's renderer at its
// density (InitGeometry). Main thread only.

namespace Vantor::GLX::Detail {

using FontTable = Sequence<unsigned long long, Reference<Font>>;

/// Makes the empty table and scratch list; fonts read from pool, which must
/// outlive ReleaseFonts.
void CreateFonts(File::ResourcePool& pool);
/// Releases every font of the table (a font a text still holds lives on)
/// and ends the table and the scratch list.
void ReleaseFonts() noexcept;

FontTable& GetFontTable() noexcept;
/// Emptied and refilled by each Font::Retrieve of a rule.
Array<Font::FaceDesc>& GetFaceScratch() noexcept;
File::ResourcePool& GetFontPool() noexcept;

}  // namespace Vantor::GLX::Detail
