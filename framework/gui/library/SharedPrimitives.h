#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/render/Geometry.h"
#include "framework/system/Graphic.h"

// The graphics the GUI library makes once, in the unit square (0, 0)-(1, 1),
// so that layers draw the common shapes by stretching them with the draw
// matrix instead of building geometry per draw. Each is a primitive list of
// line width 1:
//
// | graphic         | kind      | points                         | options           |
// |-----------------|-----------|--------------------------------|-------------------|
// | solid rectangle | triangles | the square, 6                  | 0                 |
// | solid circle 0  | triangles | ellipse fan of 80 segments     | 0                 |
// | solid circle 1  | triangles | the same                       | 1 (multisampled)  |
// | horizontal line | lines     | (0, 0), (1, 0)                 | 0                 |
// | vertical line   | lines     | (0, 0), (0, 1)                 | 0                 |
// | dotted lines    | lines     | the same two pairs             | 2 (dotted)        |
// | triangle i      | triangles | the alignment triangle i, 3    | 1 (multisampled)  |
//
// The globals below are plain copies of the library's references: valid while
// the library lives, the null graphic before it starts and after it ends.

namespace Vantor::GLX::Detail {

extern System::Graphic* kSolidRectangle;
/// Entry 0 plain, entry 1 multisampled.
extern System::Graphic* kSolidCircle[2];
extern System::Graphic* kHline;
extern System::Graphic* kVline;
extern System::Graphic* kHlineDotted;
extern System::Graphic* kVlineDotted;

/// The library's references to the shared graphics. Built in two steps
/// around the renderer check of start-up, through the geometry's renderer
/// (InitGeometry) and its point workspaces; main thread, inside graphics
/// access.
class SharedPrimitives {
 public:
  /// The rectangle, the two circles and the four lines; the triangle slots
  /// keep the null graphic.
  void Build();
  /// The nine alignment triangles.
  void BuildTriangles();
  /// Copies the references into the globals.
  void Publish() const noexcept;
  /// Points the globals back at the null graphic and lets every graphic go.
  void Release() noexcept;

  /// The alignment triangle, stretched to a rect by the draw matrix.
  System::Graphic& GetTriangle(Alignment alignment) const noexcept { return *mTriangles[alignment]; }

 private:
  Reference<System::Graphic> mSolidRectangle;
  Reference<System::Graphic> mSolidCircle[2];
  Reference<System::Graphic> mHline;
  Reference<System::Graphic> mVline;
  Reference<System::Graphic> mHlineDotted;
  Reference<System::Graphic> mVlineDotted;
  Reference<System::Graphic> mTriangles[9];
};

}  // namespace Vantor::GLX::Detail
