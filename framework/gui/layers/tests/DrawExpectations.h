#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/system/Graphic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Vantor::GLX::Testing {

inline void ExpectTransform(const System::Transform& actual, const System::Transform& expected) {
  EXPECT_FLOAT_EQ(actual.offsetX, expected.offsetX);
  EXPECT_FLOAT_EQ(actual.offsetY, expected.offsetY);
  EXPECT_FLOAT_EQ(actual.scaleX, expected.scaleX);
  EXPECT_FLOAT_EQ(actual.scaleY, expected.scaleY);
  EXPECT_FLOAT_EQ(actual.opacity, expected.opacity);
}

inline void ExpectColour(const Colour& actual, const Colour& expected) {
  EXPECT_FLOAT_EQ(actual.red, expected.red);
  EXPECT_FLOAT_EQ(actual.green, expected.green);
  EXPECT_FLOAT_EQ(actual.blue, expected.blue);
  EXPECT_FLOAT_EQ(actual.alpha, expected.alpha);
}

/// Whether the transform fields of two matrices hold the same bits.
inline bool SameTransformBits(const Core::Matrix& a, const Core::Matrix& b) {
  return std::memcmp(&a.offset, &b.offset, sizeof a.offset) == 0 &&
         std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 && a.reserved == b.reserved &&
         std::memcmp(&a.opacity, &b.opacity, sizeof a.opacity) == 0;
}

/// A matrix that moves, scales unevenly and fades, so that a draw that drops
/// any of it shows.
inline Core::Matrix PlacedMatrix() {
  Core::Matrix matrix;
  matrix.offset = {7, 9};
  matrix.scale = {1.5f, 2};
  matrix.reserved = 3;
  matrix.opacity = 0.5f;
  return matrix;
}

/// The colour objects hold under "tint" for SetSampleProperties' binding.
inline constexpr Colour kSampleTint{0.9f, 0.8f, 0.7f, 0.6f};

/// The points of the one coloured list renderer was handed since its calls
/// were cleared, checked to be a triangle list of line width 1 drawn without
/// multisampling.
inline std::vector<System::ColouredPoint> OnlyColouredTriangles(const RecordingRenderer& renderer) {
  EXPECT_EQ(renderer.colouredCalls.size(), 1u);
  if (renderer.colouredCalls.empty()) return {};
  const RecordingRenderer::ColouredCall& call = renderer.colouredCalls.back();
  EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
  EXPECT_EQ(call.options, 0) << "no multisampling";
  EXPECT_EQ(call.lineWidth, 1.0f);
  return {call.data, call.data + call.count};
}

/// A new object of size.
inline Reference<GLX::Object> SizedObject(Size size) {
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetSize(size);
  return object;
}

/// An object of size holding kSampleTint under "tint".
inline Reference<GLX::Object> TintedObject(Size size) {
  Reference<GLX::Object> object = SizedObject(size);
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), kSampleTint);
  return object;
}

/// Common properties for entry index of a layer table, each field set so
/// that an entry that reads the wrong one draws elsewhere; the colour binds
/// to "tint".
inline void SetSampleProperties(Detail::LayerProperties& record, unsigned int index, Alignment alignment) {
  record.flags = static_cast<unsigned char>(index);
  record.alignment = alignment;
  record.width = 30, record.height = 8;
  record.indent = {3, 2, 5, 4};
  record.colour = {0.1f, 0.2f, 0.3f, 0.4f};
  record.colourKey = Key32("tint");
}

}  // namespace Vantor::GLX::Testing
