/*
 * Turns point lists in the unit square into graphics held by reference and mirrors those
 * references into raw global pointers. Build and BuildTriangles only fill the members, so Publish
 * has to follow Build before the globals show the new graphics. The triangles have no globals and
 * are reached through the object itself.
 */
#include "framework/gui/library/SharedPrimitives.h"

#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Line.h"
#include "framework/gui/render/Workspaces.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr Rect kUnitSquare{0, 0, 1, 1};
constexpr unsigned char kPlain = 0;
constexpr unsigned char kDotted = 2;

System::Graphic& NullGraphic() noexcept { return *Vantor::Detail::NullInstance<System::Graphic>::instance; }

// The line starts at the origin, so end gives its direction; its length of 1 lets the draw
// matrix's scale be the drawn length.
System::Graphic& CreateLine(Point end, unsigned char options) {
  Array<Point>& points = TakePointWorkspace();
  AddLine(points, kOrigin, end, kNormal);
  return GetGeometryRenderer().CreatePrimitives(System::kPrimitiveLines, points.GetView(), options, 1.0f);
}

}  // namespace

// The null graphic's slot is set before any dynamic initialisation runs.
System::Graphic* kSolidRectangle = &NullGraphic();
System::Graphic* kSolidCircle[2] = {&NullGraphic(), &NullGraphic()};
System::Graphic* kHline = &NullGraphic();
System::Graphic* kVline = &NullGraphic();
System::Graphic* kHlineDotted = &NullGraphic();
System::Graphic* kVlineDotted = &NullGraphic();

void SharedPrimitives::Build() {
  Array<Point>& square = TakePointWorkspace();
  AddRectFill(square, kUnitSquare);
  mSolidRectangle = &CreateTriangles(square.GetView(), false);
  Array<Point>& circle = TakePointWorkspace();
  AddEllipseFill(circle, kUnitSquare);
  // Both circles come from the same points; only the multisampling flag differs.
  mSolidCircle[0] = &CreateTriangles(circle.GetView(), false);
  mSolidCircle[1] = &CreateTriangles(circle.GetView(), true);
  mHline = &CreateLine(Point{1, 0}, kPlain);
  mVline = &CreateLine(Point{0, 1}, kPlain);
  mHlineDotted = &CreateLine(Point{1, 0}, kDotted);
  mVlineDotted = &CreateLine(Point{0, 1}, kDotted);
}

void SharedPrimitives::BuildTriangles() {
  for (unsigned int i = 0; i < 9; ++i) {
    Array<Point>& points = TakePointWorkspace();
    // GetTriangle indexes by alignment, so slot i must hold the triangle of alignment value i.
    AddTriangleFill(points, kUnitSquare, static_cast<Alignment>(i));
    mTriangles[i] = &CreateTriangles(points.GetView(), true);
  }
}

void SharedPrimitives::Publish() const noexcept {
  kSolidRectangle = mSolidRectangle.Get();
  kSolidCircle[0] = mSolidCircle[0].Get();
  kSolidCircle[1] = mSolidCircle[1].Get();
  kHline = mHline.Get();
  kVline = mVline.Get();
  kHlineDotted = mHlineDotted.Get();
  kVlineDotted = mVlineDotted.Get();
}

void SharedPrimitives::Release() noexcept {
  // A default-made set holds only the null graphic.
  *this = SharedPrimitives();
  // The globals own nothing; without this they would keep the addresses of graphics already let
  // go.
  Publish();
}

}  // namespace Vantor::GLX::Detail
