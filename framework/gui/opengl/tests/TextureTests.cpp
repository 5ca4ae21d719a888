/*
 * Checks the exact order of GL calls when texture graphics are made, drawn and ended, and when a
 * stencil mask is set and cleared. Most tests build a Made, which supplies a rig and a sized
 * bitmap and discards the set-up calls, then do one step and compare what was recorded since. The
 * Member given to it selects the shader or the fixed-function path, and each path has its own
 * expected sequence. Object names are read from the objects or the recording, since they depend on
 * how many were made before.
 */
#include "framework/gui/opengl/Bitmap.h"
#include "framework/gui/opengl/ShaderMatrix.h"
#include "framework/gui/opengl/Texture.h"

#include "framework/core/Reference.h"
#include "framework/gui/opengl/tests/BitmapRig.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

// Texture graphics and stencil masks on the recording table: what they ask of GL, in order.

namespace Vantor::System::Common {
namespace {

using Testing::BitmapRig;
using Testing::Call;
using Testing::Calls;
using Testing::Floats;
using Testing::kMembers;
using Testing::kPointer;
using Testing::Member;
using GraphicReference = Reference<Graphic, false>;

constexpr unsigned int kArrayBuffer = 0x8892;
constexpr unsigned int kStaticDraw = 0x88E4;
constexpr unsigned int kFloat = 0x1406;
constexpr unsigned int kTriangles = 0x0004;
constexpr unsigned int kTextureCoordArray = 0x8078;
// The type matters: an unsigned char is recorded as "0", an unsigned int as "0x0".
constexpr unsigned char kNo = 0;
// A null pointer is recorded as "null" and any other as "*", so an expected call can tell the
// start of the buffer from a later offset.
const void* const kNoOffset = nullptr;

const Rect<float> kSources[] = {{0, 0, 100, 30}, {10, 2, 20, 4}};
const Rect<float> kTargets[] = {{0, 0, 1, 1}, {5, 6, 7, 8}};

Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

/// A bitmap of a member, sized 100 × 30, on a rig of its own.
struct Made {
  // rig must be declared before bitmap, because the bitmap is made from it and members are built
  // in that order and destroyed in reverse.
  explicit Made(Member member) : rig(member.Flags()), bitmap(rig.Make(true, member.Mipmap())) {
    bitmap->SetSize({100, 30}, 1);
    // Drops the calls of the set-up, so a test sees only its own.
    rig.TakeCalls();
  }
  // Runs before the members are destroyed. Graphics a test declares after its Made are gone by
  // then, as locals end in reverse order.
  ~Made() { rig.renderer.Deinit(); }

  // count may be 0 to 2, the length of both rectangle arrays.
  GraphicReference Textures(unsigned int count) {
    return GraphicReference(&bitmap->CreateTextures(kSources, kTargets, count));
  }

  BitmapRig rig;
  Testing::BitmapReference bitmap;
};

// The cast is to a reference, so a texture of the other path throws and fails the test.
template <bool Shader>
const OpenGL::Texture<Shader>& As(const GraphicReference& graphic) {
  return dynamic_cast<const OpenGL::Texture<Shader>&>(*graphic);
}

// Tries the shader type through a pointer, where a mismatch gives null, and then the
// fixed-function type through a reference, where a mismatch throws.
unsigned int BufferOf(const GraphicReference& graphic) {
  if (const auto* shaded = dynamic_cast<const OpenGL::Texture<true>*>(graphic.Get())) return shaded->buffer;
  return dynamic_cast<const OpenGL::Texture<false>&>(*graphic).buffer;
}

TEST(Texture, EveryMemberMakesTheTextureOfItsPathFromOneUploadIntoANewBuffer) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    const Member member{entry};
    SCOPED_TRACE(member.Name());
    Made made(member);
    const unsigned int held = made.bitmap->GetRetainCount();
    // Read before the texture is made: this is the name the next glGenBuffers hands out.
    const unsigned int name = made.rig.recording.nextName;
    const GraphicReference texture = made.Textures(2);
    const Graphic& drawn = *texture;
    // typeid gives the type of the object itself because drawn refers to a polymorphic class; the
    // reference holder would only give its own type.
    EXPECT_EQ(typeid(drawn), member.Shader() ? typeid(OpenGL::Texture<true>) : typeid(OpenGL::Texture<false>));
    EXPECT_EQ(made.bitmap->GetRetainCount(), held + 1) << "the texture holds its bitmap";
    // Two error checks open and two close, one pair for each nested scope. The store is 192 bytes:
    // 2 regions of 6 vertices, 16 bytes each. The size is written 192L because a signed number is
    // recorded in decimal, an unsigned int in hex.
    EXPECT_EQ(made.rig.TakeCalls(), (Calls{Call("glGetError"), Call("glGetError"), Call("glGenBuffers", 1),
                                           Call("glBindBuffer", kArrayBuffer, name),
                                           Call("glBufferData", kArrayBuffer, 192L, kPointer, kStaticDraw),
                                           Call("glGetError"), Call("glGetError")}));
    EXPECT_EQ(BufferOf(texture), name);
  }
}

TEST(Texture, ErrorsAreReportedUnderEachScopesLabelAndTheTextureIsMadeAnyway) {
  Made made(Member{1});
  // The opening and closing checks of "CreateTextures" enclose those of "Texture".
  made.rig.recording.errors = {0x0500, 0x0501, 0x0502, 0x0505};
  const GraphicReference texture = made.Textures(1);
  EXPECT_EQ(As<true>(texture).vertexcount, 6u);
  // The queued errors are handed out one per check, so the label beside each shows which scope
  // asked: the outer one gets the first and the last, the inner one the two between.
  EXPECT_EQ(made.rig.lines.Of(Debug::kLogFailure),
            (std::vector<std::string>{"CreateTextures GL_INVALID_ENUM", "Texture GL_INVALID_VALUE",
                                      "Texture GL_INVALID_OPERATION", "CreateTextures GL_OUT_OF_MEMORY"}));
}

TEST(Texture, ZeroRegionsTakeABufferWithAnEmptyStoreAndAcceptNullRectangles) {
  for (const unsigned char flags : {0, 1}) {
    SCOPED_TRACE(flags ? "shader path" : "fixed-function path");
    Made made(Member{flags});
    const GraphicReference texture(&made.bitmap->CreateTextures(nullptr, nullptr, 0));
    const Calls calls = made.rig.TakeCalls();
    // Compares only the start and the end of the call, so the data pointer may be null or not.
    const auto upload = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("glBufferData(0x8892, 0, ", 0) == 0 && call.find(", 0x88E4)") != std::string::npos;
    });
    EXPECT_NE(upload, calls.end()) << "a 0-byte store";
    EXPECT_NE(BufferOf(texture), 0u);
  }
}

// The freed names work as a stack: a goes first and b second, so the next texture takes b's name
// and the one after it a's.
TEST(Texture, EndingGivesTheNameBackWithoutAGLCallAndTheNextTakesItLastGivenFirst) {
  Made made(Member{1});
  GraphicReference a = made.Textures(1);
  GraphicReference b = made.Textures(1);
  const unsigned int nameA = BufferOf(a);
  const unsigned int nameB = BufferOf(b);
  ASSERT_NE(nameA, nameB);
  // Drops the calls that made the two textures, so only their ending is compared.
  made.rig.TakeCalls();
  a = nullptr;
  b = nullptr;
  EXPECT_EQ(made.rig.TakeCalls(), Calls(4, Call("glGetError"))) << "two checks each, no other call";
  EXPECT_EQ(made.rig.renderer.bufferNames.freeNames.GetLast(), nameB);
  const GraphicReference first = made.Textures(1);
  const GraphicReference second = made.Textures(1);
  EXPECT_EQ(BufferOf(first), nameB);
  EXPECT_EQ(BufferOf(second), nameA);
  const Calls calls = made.rig.TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glGenBuffers", 1)), 0) << "no new name";
}

TEST(Texture, ATextureKeepsItsBitmapAfterEveryOtherReferenceGoes) {
  Made made(Member{3});
  // The name is read now, because the test gives up its reference to the bitmap before it looks
  // for the name.
  const unsigned int texture = made.bitmap->GetTexture();
  const Array<unsigned int>& freeNames = made.rig.renderer.textureNames.freeNames;
  // Searches the free list anew at each call. The name turns up there only once the bitmap has
  // ended, which makes it a sign of the bitmap's life that needs no access to the bitmap.
  const auto given = [&] { return std::find(freeNames.begin(), freeNames.end(), texture) != freeNames.end(); };
  GraphicReference graphic = made.Textures(1);
  made.bitmap = nullptr;
  EXPECT_FALSE(given()) << "the bitmap is still alive";
  graphic = nullptr;
  EXPECT_TRUE(given()) << "the last texture ended the bitmap";
}

/// What Render must call on the shader path; use when the textured program is not current.
Calls ShaderRenderCalls(const OpenGL& renderer, unsigned int texture, unsigned int buffer, unsigned int count,
                        const Transform& t, const Colour& c, bool use) {
  // The uniform locations come from the program's record, as the recording deals them out by a
  // counter.
  const OpenGL::ProgramRecord& program = renderer.texturedProgram;
  Calls calls{Call("glGetError")};
  // Attribute 0 is enabled along with the switch of program, so neither call appears when the
  // textured program is already current.
  if (use) calls = calls + Calls{Call("glUseProgram", program.program), Call("glEnableVertexAttribArray", 0u)};
  // Opacity reaches GL only through the alpha: with alpha 0.8 and opacity 0.5 the fourth float is
  // 0.4. The reserved value of the transform appears in no call. Attribute 1 is enabled and
  // disabled around each draw, while attribute 0 stays on.
  return calls + Calls{Call("glUniform2fv", program.offset, 1, Floats{{t.offsetX, t.offsetY}}),
                       Call("glUniform2fv", program.scale, 1, Floats{{t.scaleX, t.scaleY}}),
                       Call("glUniform4fv", program.colour, 1, Floats{{c.red, c.green, c.blue, c.alpha * t.opacity}}),
                       Call("glBindTexture", Testing::kTexture2D, texture),
                       Call("glBindBuffer", kArrayBuffer, buffer),
                       Call("glEnableVertexAttribArray", 1u),
                       Call("glVertexAttribPointer", 0u, 2, kFloat, kNo, 16, kNoOffset),
                       Call("glVertexAttribPointer", 1u, 2, kFloat, kNo, 16, kPointer),
                       Call("glDrawArrays", kTriangles, 0, static_cast<int>(count)),
                       Call("glDisableVertexAttribArray", 1u),
                       Call("glGetError")};
}

// The rows differ in what was drawn before. A viewport set-up and another texture both leave the
// textured program current, so no switch is expected; a primitive list leaves another one, so it
// is. With zero regions the whole sequence still runs, with a vertex count of 0.
TEST(TextureRender, TheShaderPathSwitchesToTheTexturedProgramOnlyWhenAnotherIsCurrent) {
  const Transform t{3, 4, 64, -32, 9, 0.5f};
  const Colour c{0.25f, 0.5f, 2, 0.8f};
  const struct {
    const char* name;
    /// What comes before the draw: 0 a viewport set-up, 1 a primitive list, 2 another texture.
    int before;
    unsigned int regions;
    bool use;
  } cases[] = {
      {"after a viewport set-up", 0, 2, false},
      {"after a primitive list", 1, 2, true},
      {"after another texture", 2, 1, false},
      {"zero regions after a primitive list", 1, 0, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Made made(Member{1});
    OpenGL& renderer = made.rig.renderer;
    const GraphicReference texture = made.Textures(row.regions);
    const Point<float> line[] = {{0, 0}, {1, 1}};
    const GraphicReference list(&renderer.CreatePrimitives(kPrimitiveLines, {line, 2}, 0, 1));
    // Comes after the graphics are made and before the earlier draw, so that only row.before
    // decides which program is current at the measured Render.
    OpenGL::ShaderMatrix::InitViewPort<true>(renderer, {64, 32}, 1);
    if (row.before == 1) list->Render(Transform{}, Colour{1, 1, 1, 1});
    if (row.before == 2) texture->Render(Transform{}, Colour{1, 1, 1, 1});
    // Everything up to here is preparation; the comparison must hold the one Render below and
    // nothing else.
    made.rig.TakeCalls();
    texture->Render(t, c);
    EXPECT_EQ(made.rig.TakeCalls(), ShaderRenderCalls(renderer, made.bitmap->GetTexture(), BufferOf(texture),
                                                      6 * row.regions, t, c, row.use));
    EXPECT_EQ(renderer.currentProgram, &renderer.texturedProgram);
  }
}

TEST(TextureRender, TheFixedFunctionPathLoadsTheSharedMatrixAndTexturesOnlyAroundTheDraw) {
  for (const unsigned int regions : {2u, 0u}) {
    SCOPED_TRACE(std::to_string(regions) + " regions");
    Made made(Member{2});
    const GraphicReference texture = made.Textures(regions);
    const Transform t{3, 4, 64, -32, 9, 0.25f};
    const Colour c{1, 0.5f, -1, 0.8f};
    made.rig.TakeCalls();
    texture->Render(t, c);
    // Stored column by column: the scales 64 and -32 lie on the diagonal and the offsets 3 and 4
    // at elements 12 and 13.
    const std::vector<float> matrix{64, 0, 0, 0, 0, -32, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
    // The colour's alpha is 0.8 times the opacity 0.25, so 0.2, and the blue of -1 passes through
    // unclamped. Texturing and the coordinate array are switched on before the draw and off after
    // it, even for zero regions. Texture coordinates start at offset null in the 16-byte vertex
    // and positions further in.
    EXPECT_EQ(
        made.rig.TakeCalls(),
        (Calls{
            Call("glGetError"), Call("glLoadMatrixf", Floats{matrix}), Call("glColor4fv", Floats{{1, 0.5f, -1, 0.2f}}),
            Call("glEnable", Testing::kTexture2D), Call("glEnableClientState", kTextureCoordArray),
            Call("glBindTexture", Testing::kTexture2D, made.bitmap->GetTexture()),
            Call("glBindBuffer", kArrayBuffer, BufferOf(texture)), Call("glVertexPointer", 2, kFloat, 16, kPointer),
            Call("glTexCoordPointer", 2, kFloat, 16, kNoOffset),
            Call("glDrawArrays", kTriangles, 0, static_cast<int>(6 * regions)), Call("glDisable", Testing::kTexture2D),
            Call("glDisableClientState", kTextureCoordArray), Call("glGetError")}));
  }
}

TEST(TextureRender, RenderMakesNoHeapCallOnEitherPath) {
  for (const unsigned char flags : {0, 1, 2, 3}) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    Made made(Member{flags});
    const GraphicReference texture = made.Textures(2);
    // The recording functions build strings, which would count as heap calls, so the table is
    // exchanged for a silent one during the measured frames and put back afterwards.
    const GLFunctions recording = gl;
    gl = Testing::SilentGL();
    Vantor::Testing::AudioThreadCounter counter;
    for (unsigned int frame = 0; frame < 100; ++frame)
      texture->Render(Transform{1, 2, 3, 4, 0, 0.5f}, Colour{1, 1, 1, 1});
    // Stops before the expectations, so that nothing they do is counted.
    counter.Stop();
    gl = recording;
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  }
}

/// A graphic that writes down how it was drawn, as a call.
class RecordedGraphic final : public Graphic {
 public:
  // Writes into the same list as the GL calls, so a comparison also fixes where between them the
  // graphic was drawn.
  void Render(const Transform& t, const Colour& c) const override {
    Testing::RecordingGL::current->calls.push_back(
        Call("Render", Floats{{t.offsetX, t.offsetY, t.scaleX, t.scaleY, t.reserved, t.opacity}},
             Floats{{c.red, c.green, c.blue, c.alpha}}));
  }
};

// Colour writes are off only while the mask is drawn, with the transform unchanged and every
// colour component 1. The comparison set up afterwards uses the reference 1 for a plain mask and 0
// for an inverted one; nothing else depends on invert.
TEST(Mask, SetMaskDrawsTheGraphicIntoTheStencilOnlyThenTestsForItsInvert) {
  constexpr unsigned int kStencilTest = 0x0B90;
  for (const bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "inverted" : "not inverted");
    BitmapRig rig(1);
    const RecordedGraphic mask;
    const Transform t{1, 2, 3, 4, 5, 0.5f};
    rig.renderer.SetMask(mask, t, invert);
    EXPECT_EQ(rig.TakeCalls(),
              (Calls{Call("glGetError"), Call("glEnable", kStencilTest), Call("glColorMask", kNo, kNo, kNo, kNo),
                     Call("glStencilFunc", 0x0207u, 1, 0xFFFFFFFFu), Call("glStencilOp", 0x1E00u, 0x1E00u, 0x1E01u),
                     Call("Render", Floats{{1, 2, 3, 4, 5, 0.5f}}, Floats{{1, 1, 1, 1}}),
                     Call("glColorMask", static_cast<unsigned char>(1), static_cast<unsigned char>(1),
                          static_cast<unsigned char>(1), static_cast<unsigned char>(1)),
                     Call("glStencilFunc", 0x0202u, invert ? 0 : 1, 0xFFFFFFFFu), Call("glGetError")}));
    rig.renderer.ClearMask();
    EXPECT_EQ(rig.TakeCalls(), (Calls{Call("glDisable", kStencilTest), Call("glClear", 0x0400u)}))
        << "no check, the stencil cleared inside the clip";
    // No Made is used here, so the renderer is ended by hand in each round before the rig goes.
    rig.renderer.Deinit();
  }
}

}  // namespace
}  // namespace Vantor::System::Common
