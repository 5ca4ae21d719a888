#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/system/Renderer.h"

// The state the geometry builders keep, owned by the GUI library: the
// renderer the Create forms hand their lists to, the density factor D, and
// ten scratch arrays (four point workspaces, four coloured-point workspaces,
// the triangulation's index list and the strokes' centre line) that let
// geometry be built without allocating once they have grown.
//
// The library calls, as it starts, InitGeometry with its renderer and density
// and then CreateWorkspaces; as it ends, DestroyWorkspaces. Main thread only;
// nothing here locks.

namespace Vantor::GLX::Detail {

/// The four point workspaces, taken in turn by TakePointWorkspace. The
/// pointers are fixed; the arrays exist between CreateWorkspaces and
/// DestroyWorkspaces.
extern Array<Point>* const gPointWorkspace;
extern unsigned int gPointWorkspaceCounter;
/// The four coloured-point workspaces, with a counter of their own.
extern Array<System::ColouredPoint>* const gColourPointWorkspace;
extern unsigned int gColourPointWorkspaceCounter;

/// The renderer CreateFill and CreateOutline make their graphics with (not
/// retained; the null renderer until set), and the largest screen density
/// factor as D (1 until set). D keeps its value after the library ends.
void InitGeometry(System::Renderer& renderer, unsigned int maxDensity) noexcept;
/// Makes the ten scratch arrays, empty, on the standard allocator, and sets
/// both counters to 0.
void CreateWorkspaces();
/// Destroys the ten arrays and goes back to the null renderer.
void DestroyWorkspaces() noexcept;

System::Renderer& GetGeometryRenderer() noexcept;
float GetDensityFactor() noexcept;
/// The points as a triangle list of the renderer's (multisampled when
/// antialias is set, line width 1), not retained.
System::Graphic& CreateTriangles(ArrayViewOfType<const Point> points, bool antialias);
/// The points in list, made as CreateTriangles makes lists with the same
/// antialias, when it is a list that can be refilled in place; else in a
/// new list as CreateTriangles makes it. Answers the list that holds them
/// (not retained): a graphic rebuilt at every frame then makes no new object.
System::Graphic& RefillTriangles(System::Graphic& list, ArrayViewOfType<const Point> points, bool antialias);

/// The next point workspace, emptied; its capacity stays. What it holds stays
/// valid until the fourth following take.
Array<Point>& TakePointWorkspace() noexcept;
/// The next coloured-point workspace, emptied, in the same way.
Array<System::ColouredPoint>& TakeColourPointWorkspace() noexcept;
/// The centre line a stroke of an outline is built in, emptied; its capacity
/// stays. Null while the workspaces do not exist. One stroke at a time.
Array<Point>* TakeLineWorkspace() noexcept;
/// The index list every polygon fill works in (so polygon filling is not
/// reentrant).
Array<int>& GetTriangulationIndices() noexcept;

}  // namespace Vantor::GLX::Detail
