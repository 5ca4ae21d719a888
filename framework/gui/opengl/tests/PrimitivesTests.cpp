/*
 * Checks the vertex lists the renderer makes: which class and options each gets, the GL calls of
 * creating, refilling and drawing it, and where its buffer name goes when it ends. A small
 * run-time model works out the options and calls expected from the flags, and the sixteen builders
 * for each vertex type are compared with it. Each test starts a renderer, forgets the calls of
 * Init, makes lists and then compares or searches the calls that follow. Lists, renderer and name
 * pools are tied together: a list holds its renderer and gives its buffer name back to the
 * renderer's pool.
 */
#include "framework/gui/opengl/CreatePrimitivesBinder.h"
#include "framework/gui/opengl/Primitives.h"

#include "framework/core/Reference.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/gui/opengl/tests/TestRenderer.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Testing::Call;
using Testing::Floats;
using Testing::kPointer;
using Testing::NameList;
using Calls = std::vector<std::string>;

constexpr unsigned int kMaxTextureSize = 0x0D33;
constexpr unsigned int kMaxRenderbufferSize = 0x84E8;
// These two are the capabilities a list can switch on around its draw.
constexpr unsigned int kMultisample = 0x809D;
constexpr unsigned int kLineStipple = 0x0B24;
constexpr unsigned int kArrayBuffer = 0x8892;
constexpr unsigned int kFloat = 0x1406;
constexpr unsigned int kTexture2D = 0x0DE1;
constexpr unsigned int kTextureEnv = 0x2300;
// Stands for a position that begins at byte 0. While a buffer is bound, GL reads the pointer
// argument of a vertex layout as an offset into that buffer.
const void* const kNoOffset = nullptr;

// Appends to a copy of the left list, which lets expected sequences be put together from optional
// parts.
Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The coordinates all differ, and the coloured list repeats them, so both kinds describe the same
// three positions.
const Point<float> kPoints[] = {{1, 2}, {3, 4}, {5, 6}};
const ColouredPoint kColoured[] = {ColouredPoint(Point<float>{1, 2}, Colour{1, 0, 0, 1}),
                                   ColouredPoint(Point<float>{3, 4}, Colour{0, 1, 0, 1}),
                                   ColouredPoint(Point<float>{5, 6}, Colour{0, 0, 1, 0.5f})};

// Has no general body, so only the two vertex types specialised below can be used. The views point
// into constants that live as long as the program, so a caller may keep them.
template <class Vertex>
ArrayViewOfType<const Vertex> Vertices();
template <>
ArrayViewOfType<const Point<float>> Vertices() {
  return {kPoints, 3};
}
template <>
ArrayViewOfType<const ColouredPoint> Vertices() {
  return {kColoured, 3};
}

/// What a builder's flags and the renderer decide, worked out at run time.
struct Variant {
  bool coloured;
  bool shader;
  // Decides whether multisampling is on by default: without framebuffer objects it is always
  // switched, with them only on request.
  bool framebuffer;
  bool multisample;
  bool dotted;

  // Reads an index of the builder table as four bits, from the lowest: shader, framebuffer,
  // multisample, dotted. Index 11 is 1 + 2 + 8: a dotted list on the shader path with framebuffer
  // objects and no multisampling.
  static Variant Of(bool coloured, unsigned int index) {
    return {coloured, (index & 1) != 0, (index & 2) != 0, (index & 4) != 0, (index & 8) != 0};
  }

  // The order matters, since the result is compared with the list's own options and also fixes the
  // order of the enable calls: multisampling first, then the stipple.
  std::vector<unsigned int> Capabilities() const {
    std::vector<unsigned int> list;
    // Index 0 gives multisampling although its bit is clear, index 2 gives nothing, and index 6
    // gives multisampling again because it was asked for.
    if (!framebuffer || multisample) list.push_back(kMultisample);
    if (dotted) list.push_back(kLineStipple);
    return list;
  }
  // False for indices 2 and 3 alone: framebuffer objects present, neither multisampling nor dots
  // asked for.
  bool HasOptions() const { return !Capabilities().empty(); }
  // A point is two floats, 8 bytes; a coloured point adds four floats of colour, which makes 24.
  int Stride() const { return coloured ? 24 : 8; }
};

/// The class a variant's list must be.
template <class Vertex>
const std::type_info& ClassOf(bool shader, bool options) {
  // The order has to match the index below: the second template argument changes fastest, then the
  // third. Shader without options gives 1, the fixed-function path with options gives 2.
  const std::type_info* classes[] = {
      &typeid(OpenGL::Primitives<Vertex, false, false>), &typeid(OpenGL::Primitives<Vertex, true, false>),
      &typeid(OpenGL::Primitives<Vertex, false, true>), &typeid(OpenGL::Primitives<Vertex, true, true>)};
  return *classes[(shader ? 1 : 0) + (options ? 2 : 0)];
}

/// What Render must call, by the variant's flags: each capability around the draw, the untextured program
/// put in use when switch is set, the list's buffer and vertex layout, then the placement of each path.
/// whiteTexture is the fixed-function tint's.
Calls RenderCalls(const Variant& v, const OpenGL::PrimitivesBase& list, const Transform& t, const Colour& c,
                  const OpenGL& renderer, bool switchProgram) {
  // Opacity scales alpha only. With the alpha of 0.8 and the opacity of 0.5 used below, the tint's
  // alpha is 0.4 and its red, green and blue stay as they were.
  const Colour tint{c.red, c.green, c.blue, c.alpha * t.opacity};
  const Floats tintFloats{{tint.red, tint.green, tint.blue, tint.alpha}};
  Calls calls = {Call("glGetError")};
  for (unsigned int capability : v.Capabilities()) calls.push_back(Call("glEnable", capability));
  const OpenGL::ProgramRecord& program = renderer.untexturedProgram;
  // Expected only when another program was current. Attribute 0 is enabled together with the
  // switch and then stays enabled, so later draws repeat neither call.
  if (v.shader && switchProgram)
    calls = calls + Calls{Call("glUseProgram", program.program), Call("glEnableVertexAttribArray", 0u)};
  calls.push_back(Call("glBindBuffer", kArrayBuffer, list.buffer));
  if (v.shader) {
    calls.push_back(Call("glVertexAttribPointer", 0u, 2, kFloat, static_cast<unsigned char>(0), v.Stride(), kNoOffset));
    // A coloured list feeds attribute 1 from its buffer. A plain list holds positions only, so the
    // attribute gets a constant white instead and no array is enabled for it.
    if (v.coloured)
      calls = calls + Calls{Call("glVertexAttribPointer", 1u, 4, kFloat, static_cast<unsigned char>(0), 24, kPointer),
                            Call("glEnableVertexAttribArray", 1u)};
    else
      calls.push_back(Call("glVertexAttrib4fv", 1u, Floats{{1, 1, 1, 1}}));
    calls.push_back(Call("glLineWidth", list.lineWidth));
    // Placement and tint are sent again for each draw, even when the program has stayed the same.
    calls = calls + Calls{Call("glUniform2fv", program.offset, 1, Floats{{t.offsetX, t.offsetY}}),
                          Call("glUniform2fv", program.scale, 1, Floats{{t.scaleX, t.scaleY}}),
                          Call("glUniform4fv", program.colour, 1, tintFloats)};
  } else {
    calls.push_back(Call("glVertexPointer", 2, kFloat, v.Stride(), kNoOffset));
    if (v.coloured)
      calls = calls + Calls{Call("glColorPointer", 4, kFloat, 24, kPointer), Call("glEnableClientState", 0x8076u)};
    calls.push_back(Call("glLineWidth", list.lineWidth));
    // The matrix is written column by column, so the offsets stand at elements 12 and 13. An
    // offset of 10 and a scale of 2 take x = 1 to 2 * 1 + 10 = 12.
    calls.push_back(
        Call("glLoadMatrixf", Floats{{t.scaleX, 0, 0, 0, 0, t.scaleY, 0, 0, 0, 0, 1, 0, t.offsetX, t.offsetY, 0, 1}}));
    calls.push_back(Call("glColor4fv", tintFloats));
    // While a colour array is enabled, GL takes the colour from the array and not from glColor4fv.
    // The tint therefore goes in as the constant of the texture environment, which acts only while
    // texturing is enabled; that is what the white texture is bound for.
    if (v.coloured)
      calls = calls + Calls{Call("glBindTexture", kTexture2D, renderer.whiteTexture),
                            Call("glEnable", kTexture2D),
                            Call("glTexEnvi", kTextureEnv, 0x2200u, 0x8570),
                            Call("glTexEnvi", kTextureEnv, 0x8571u, 0x2100),
                            Call("glTexEnvi", kTextureEnv, 0x8580u, 0x8577),
                            Call("glTexEnvi", kTextureEnv, 0x8581u, 0x8576),
                            Call("glTexEnvi", kTextureEnv, 0x8572u, 0x2100),
                            Call("glTexEnvi", kTextureEnv, 0x8588u, 0x8577),
                            Call("glTexEnvi", kTextureEnv, 0x8589u, 0x8576),
                            Call("glTexEnvfv", kTextureEnv, 0x2201u, tintFloats)};
  }
  calls.push_back(Call("glDrawArrays", list.mode, 0, static_cast<int>(list.count)));
  // Only attribute 1 is switched off again. Left on, it would make a following plain list read
  // colours from an array instead of its constant white.
  if (v.shader && v.coloured) calls.push_back(Call("glDisableVertexAttribArray", 1u));
  // Puts back what the tint changed: the colour array, texturing and the environment mode, which
  // returns to the value Init sets. The constant colour and the other environment settings are
  // left as they are.
  if (!v.shader && v.coloured)
    calls = calls + Calls{Call("glDisableClientState", 0x8076u), Call("glDisable", kTexture2D),
                          Call("glTexEnvi", kTextureEnv, 0x2200u, 0x2100)};
  // Switched off in the same order as they were switched on, not in reverse.
  for (unsigned int capability : v.Capabilities()) calls.push_back(Call("glDisable", capability));
  calls.push_back(Call("glGetError"));
  return calls;
}

/// The white texture's making, from a newly generated name.
Calls TintTextureCalls(unsigned int name) {
  // The texture is a single texel, so a lookup gives white at whatever coordinate, and the lists
  // need no texture coordinates.
  return {Call("glGenTextures", 1), Call("glBindTexture", kTexture2D, name),
          Call("glTexParameteri", kTexture2D, 0x2801u, 0x2600), Call("glTexParameteri", kTexture2D, 0x2800u, 0x2600),
          Call("glTexImage2D", kTexture2D, 0, 0x1908, 1, 1, 0, 0x1908u, 0x1401u, kPointer)};
}

/// A recorded GL whose size limits allow framebuffer objects.
class PrimitivesTest : public ::testing::Test {
 protected:
  // Without both limits Init would clear the framebuffer flag, and the check in Start would fail
  // for flags 2 and 3.
  void SetUp() override { mGL.integers = {{kMaxTextureSize, 8192}, {kMaxRenderbufferSize, 8192}}; }

  Calls TakeCalls() { return std::exchange(mGL.calls, {}); }

  /// Starts the renderer with the flags and forgets its calls.
  void Start(Testing::TestRenderer& renderer, unsigned char flags) {
    renderer.Init(flags);
    // Init may settle for fewer flags than it was asked for. Checking here keeps a test from
    // running on the wrong path unnoticed.
    EXPECT_EQ(renderer.flags, flags);
    TakeCalls();
  }

  template <class Vertex>
  void CheckEveryBuilder();

  Testing::RecordingGL mGL;
  Testing::LogCapture mLog;
};

// Takes each of the sixteen table entries for one vertex type through creation and two draws, with
// a new renderer each time. The low two index bits become the renderer's flags, so entry 13, which
// is 8 + 4 + 1, runs on a shader renderer without framebuffer objects.
template <class Vertex>
void PrimitivesTest::CheckEveryBuilder() {
  using Table = typename OpenGL::Private::CreatePrimitivesBinder<Vertex>::Table;
  // Inside this function the name hides the array of coloured points, which is why the vertices
  // come from Vertices.
  constexpr bool kColoured = std::is_same_v<Vertex, ColouredPoint>;
  static_assert(std::size(Table::kFunctions) == 16 && Table::kCount == 16);
  // The values differ from one another, so two swapped fields show up in the expected calls.
  const Transform transform{10, 20, 2, 3, 0, 0.5f};
  const Colour colour{1, 0.5f, 0.25f, 0.8f};
  const ArrayViewOfType<const Vertex> vertices = Vertices<Vertex>();
  for (unsigned int index = 0; index < 16; ++index) {
    const Variant v = Variant::Of(kColoured, index);
    SCOPED_TRACE((kColoured ? "coloured, entry " : "plain, entry ") + std::to_string(index));
    Testing::TestRenderer renderer;
    Start(renderer, static_cast<unsigned char>(index & 3));
    // Read after Start, because Init may itself generate a framebuffer name, and before the
    // builder runs, whose first generated name must be the buffer's.
    const unsigned int name = mGL.nextName;
    // Calls the table's entry directly with a GL mode. That skips CreatePrimitives, so no error
    // checks surround the creation calls below.
    const Reference<Graphic, false> made(&Table::kFunctions[index](renderer, 4, vertices, 1.5f));
    const auto& list = static_cast<const OpenGL::PrimitivesBase&>(*made);
    // The reference is to the base class, but typeid on a polymorphic object gives the class it
    // was really made as.
    EXPECT_EQ(typeid(list), ClassOf<Vertex>(v.shader, v.HasOptions()));
    EXPECT_EQ(std::vector<unsigned int>(list.options.begin(), list.options.end()), v.Capabilities());
    EXPECT_EQ(list.options.GetCapacity(), list.options.GetSize()) << "the list is exactly as long as it needs";
    EXPECT_EQ(list.buffer, name);
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.mode, 4u);
    EXPECT_EQ(list.lineWidth, 1.5f);
    EXPECT_EQ(list.renderer.Get(), &renderer);
    // The upload is exactly the vertices: 3 * 8 = 24 bytes for plain points, 3 * 24 = 72 for
    // coloured ones.
    Calls creation = {Call("glGenBuffers", 1), Call("glBindBuffer", kArrayBuffer, name),
                      Call("glBufferData", kArrayBuffer, std::ptrdiff_t{3} * v.Stride(), kPointer, 0x88E4u)};
    // The tint texture is made with the list and not at its first draw. The renderer is new in
    // each round, so it has none to reuse.
    if (v.coloured && !v.shader) creation = creation + TintTextureCalls(renderer.whiteTexture);
    EXPECT_EQ(TakeCalls(), creation);

    // As a window canvas starts a frame: the textured program is current afterwards on the shader path.
    renderer.viewportTopLeft(renderer, Size<int>{400, 300}, 1);
    TakeCalls();
    made->Render(transform, colour);
    EXPECT_EQ(TakeCalls(), RenderCalls(v, list, transform, colour, renderer, true)) << "the first draw";
    made->Render(transform, colour);
    EXPECT_EQ(TakeCalls(), RenderCalls(v, list, transform, colour, renderer, false)) << "the program stays";
    EXPECT_EQ(renderer.currentProgram, &renderer.untexturedProgram);
  }
}

TEST_F(PrimitivesTest, EveryPlainBuilderMatchesTheRunTimeReference) { CheckEveryBuilder<Point<float>>(); }

TEST_F(PrimitivesTest, EveryColouredBuilderMatchesTheRunTimeReference) { CheckEveryBuilder<ColouredPoint>(); }

// The set-up of a viewport leaves the textured program current. Plain and coloured lists share the
// untextured one, so drawing three lists of two different classes costs a single switch.
TEST_F(PrimitivesTest, AfterAViewportSetUpOnlyTheFirstListPutsTheUntexturedProgramInUse) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  const Reference<Graphic, false> first(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<Point<float>>(), 0, 1));
  const Reference<Graphic, false> second(
      &renderer.CreatePrimitives(kPrimitiveTriangles, Vertices<ColouredPoint>(), 0, 1));
  renderer.viewportBottomLeft(renderer, Size<int>{64, 64}, 1);
  ASSERT_EQ(renderer.currentProgram, &renderer.texturedProgram);
  TakeCalls();
  const struct {
    const Reference<Graphic, false>& list;
    long switches;
  } draws[] = {{first, 1}, {second, 0}, {first, 0}};
  for (const auto& draw : draws) {
    draw.list->Render(Transform{}, Colour{1, 1, 1, 1});
    const Calls calls = TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glUseProgram", renderer.untexturedProgram.program)),
              draw.switches);
    // Attribute 0 has to follow the program switch exactly: enabled with it once and not repeated
    // by later draws.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glEnableVertexAttribArray", 0u)), draw.switches);
    EXPECT_EQ(renderer.currentProgram, &renderer.untexturedProgram);
  }
}

// Option bit 1 asks for multisampling and bit 2 for dots; higher bits are ignored. Flags 3 with
// options 6 leave a 2 in the low bits, which corresponds to table entry 3 + 4 * 2 = 11: the
// stipple alone.
TEST_F(PrimitivesTest, OnlyTheLowTwoOptionBitsChooseTheBuilder) {
  const struct {
    unsigned char flags;
    unsigned char options;
    std::vector<unsigned int> capabilities;
  } cases[] = {
      {0, 0, {kMultisample}},
      {0, 1, {kMultisample}},
      {0, 4, {kMultisample}},
      {0, 5, {kMultisample}},
      {0, 2, {kMultisample, kLineStipple}},
      {1, 0xFE, {kMultisample, kLineStipple}},
      // With framebuffer objects, multisampling only when asked for.
      {2, 0, {}},
      {2, 4, {}},
      {3, 0xFC, {}},
      {2, 1, {kMultisample}},
      {2, 5, {kMultisample}},
      {2, 2, {kLineStipple}},
      {3, 6, {kLineStipple}},
      {2, 3, {kMultisample, kLineStipple}},
      {3, 0xFF, {kMultisample, kLineStipple}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + ", options " + std::to_string(c.options));
    Testing::TestRenderer renderer;
    Start(renderer, c.flags);
    const Reference<Graphic, false> made(
        &renderer.CreatePrimitives(kPrimitiveLines, Vertices<Point<float>>(), c.options, 1));
    const auto& list = static_cast<const OpenGL::PrimitivesBase&>(*made);
    EXPECT_EQ(std::vector<unsigned int>(list.options.begin(), list.options.end()), c.capabilities);
    EXPECT_EQ(typeid(list), ClassOf<Point<float>>(c.flags & 1, !c.capabilities.empty()));
    // Forgets the creation, so that only the draw is counted.
    TakeCalls();
    made->Render(Transform{}, Colour{1, 1, 1, 1});
    const Calls calls = TakeCalls();
    const auto count = [&calls](const char* what) {
      unsigned int n = 0;
      // Finding the text at position 0 is a test for a prefix. The opening bracket in the names
      // passed in keeps glEnableVertexAttribArray and glEnableClientState from being counted as
      // glEnable.
      for (const std::string& call : calls) n += call.rfind(what, 0) == 0;
      return n;
    };
    // Holds for plain lists only: a coloured one on the fixed-function path would also enable and
    // disable texturing.
    EXPECT_EQ(count("glEnable("), c.capabilities.size());
    EXPECT_EQ(count("glDisable("), c.capabilities.size());
  }
}

TEST_F(PrimitivesTest, CreationChecksErrorsAroundTheBuilderAndMapsEachKindToItsMode) {
  // Indexed by the kind. The last four kinds all map to mode 0, and the assertion below ties the
  // length to the renderer's table.
  const unsigned int modes[] = {0x1, 0x3, 0x4, 0x5, 0x0, 0x0, 0x0, 0x0};
  static_assert(std::size(OpenGL::kPrimitiveTypes) == std::size(modes));
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  for (unsigned int kind = 0; kind < std::size(modes); ++kind) {
    // One error for the check before the builder and one for the check after it. The first does
    // not stop the creation: the list is still made with its right mode.
    mGL.errors = {0x0500, 0x0502};
    const Reference<Graphic, false> made(
        &renderer.CreatePrimitives(static_cast<Primitive>(kind), Vertices<ColouredPoint>(), 0, 1));
    EXPECT_EQ(static_cast<const OpenGL::PrimitivesBase&>(*made).mode, modes[kind]) << "kind " << kind;
    const Calls calls = TakeCalls();
    // The first and the last call are compared separately; with fewer than two calls they would be
    // the same one.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), Call("glGetError"));
    EXPECT_EQ(calls.back(), Call("glGetError"));
  }
  // Eight kinds with two errors each make 16 entries. The last comes from the closing check of the
  // last creation, so it names the second error.
  EXPECT_EQ(mLog.Of(Debug::kLogFailure).size(), 16u);
  EXPECT_EQ(mLog.Of(Debug::kLogFailure).back(), "CreatePrimitives GL_INVALID_OPERATION");
}

// The table has eight kinds, 0 to 7, so 8 is the first one outside it. The kind is tested before
// anything else, which is why not even an error check is recorded.
TEST_F(PrimitivesTest, AKindBeyondTheTableGivesTheNullGraphicWithoutAnyGL) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  for (const unsigned int kind : {8u, 9u, 0xFFFFFFFFu}) {
    // Kept as bare references: both calls return the one shared null object, not a list made for
    // the caller.
    Graphic& plain = renderer.CreatePrimitives(static_cast<Primitive>(kind), Vertices<Point<float>>(), 0, 1);
    Graphic& coloured = renderer.CreatePrimitives(static_cast<Primitive>(kind), Vertices<ColouredPoint>(), 0, 1);
    EXPECT_EQ(&plain, Vantor::Detail::NullInstance<Graphic>::instance) << kind;
    EXPECT_EQ(&coloured, Vantor::Detail::NullInstance<Graphic>::instance) << kind;
  }
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(renderer.bufferNames.freeNames.Empty());
}

// A count of zero is not a special case: the list still gets a buffer name, an upload of 0 bytes
// and a draw call with a count of 0.
TEST_F(PrimitivesTest, AnEmptyListHasAZeroByteBufferAndDrawsNoVertex) {
  Testing::TestRenderer renderer;
  Start(renderer, 0);
  const Reference<Graphic, false> made(
      &renderer.CreatePrimitives(kPrimitiveTriangles, ArrayViewOfType<const Point<float>>(kPoints, 0), 0, 1));
  const Calls calls = TakeCalls();
  EXPECT_NE(
      std::find(calls.begin(), calls.end(), Call("glBufferData", kArrayBuffer, std::ptrdiff_t{0}, kPointer, 0x88E4u)),
      calls.end());
  made->Render(Transform{}, Colour{1, 1, 1, 1});
  const Calls drawn = TakeCalls();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), Call("glDrawArrays", 4u, 0, 0)), drawn.end());
}

TEST_F(PrimitivesTest, ARefillUploadsTheNewPointsIntoTheSameBufferAndDrawsThemAll) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  const Reference<Graphic, false> made(
      &renderer.CreatePrimitives(kPrimitiveTriangles, ArrayViewOfType<const Point<float>>(kPoints, 2), 1, 2.5f));
  const auto& list = static_cast<const OpenGL::PrimitivesBase&>(*made);
  TakeCalls();
  // The cast to a reference throws if the list is not refillable, which would fail the test. The
  // list starts with two points and receives three, so the count has to grow with the refill.
  EXPECT_TRUE(dynamic_cast<RefillableGraphic&>(*made).Refill(Vertices<Point<float>>()));
  // The buffer keeps its name while glBufferData gives it a new store of 3 * 8 = 24 bytes. Mode
  // and line width stay from the creation.
  EXPECT_EQ(TakeCalls(),
            (Calls{Call("glGetError"), Call("glBindBuffer", kArrayBuffer, list.buffer),
                   Call("glBufferData", kArrayBuffer, std::ptrdiff_t{3} * 8, kPointer, 0x88E4u), Call("glGetError")}));
  EXPECT_EQ(list.count, 3u);
  EXPECT_EQ(list.mode, 4u);
  EXPECT_EQ(list.lineWidth, 2.5f);
  made->Render(Transform{}, Colour{1, 1, 1, 1});
  const Calls drawn = TakeCalls();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), Call("glDrawArrays", 4u, 0, 3)), drawn.end());
}

// Refused points change nothing: the call returns false before any GL, error checks included, and
// the old count of three remains drawable.
TEST_F(PrimitivesTest, AColouredListTakesNoPlainPoints) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  const Reference<Graphic, false> coloured(
      &renderer.CreatePrimitives(kPrimitiveTriangles, Vertices<ColouredPoint>(), 0, 1));
  TakeCalls();
  EXPECT_FALSE(dynamic_cast<RefillableGraphic&>(*coloured).Refill(ArrayViewOfType<const Point<float>>(kPoints, 2)));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(static_cast<const OpenGL::PrimitivesBase&>(*coloured).count, 3u);
}

TEST_F(PrimitivesTest, AListMadeAfterAnotherEndedTakesItsBufferNameLastGivenFirst) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  const auto make = [&] {
    return Reference<Graphic, false>(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<Point<float>>(), 0, 1));
  };
  const auto nameOf = [](const Reference<Graphic, false>& made) {
    return static_cast<const OpenGL::PrimitivesBase&>(*made).buffer;
  };
  Reference<Graphic, false> a = make();
  Reference<Graphic, false> b = make();
  const unsigned int nameA = nameOf(a);
  const unsigned int nameB = nameOf(b);
  EXPECT_NE(nameA, nameB);
  TakeCalls();
  // Drops the only holder, which ends the list. Its buffer name goes to the pool and is not
  // deleted, so a list can end without a call to the GL.
  a = nullptr;
  EXPECT_TRUE(TakeCalls().empty()) << "an ending list makes no GL call";
  EXPECT_EQ(renderer.bufferNames.freeNames.GetLast(), nameA);
  Reference<Graphic, false> c = make();
  EXPECT_EQ(nameOf(c), nameA);
  const Calls calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glGenBuffers", 1)), 0) << "no new name";
  EXPECT_NE(std::find(calls.begin(), calls.end(), Call("glBindBuffer", kArrayBuffer, nameA)), calls.end());

  // Given back a, then b: b comes out first.
  c = nullptr;
  // c had taken over a's name, so the pool now holds a's name with b's on top.
  b = nullptr;
  const Reference<Graphic, false> first = make();
  const Reference<Graphic, false> second = make();
  EXPECT_EQ(nameOf(first), nameB);
  EXPECT_EQ(nameOf(second), nameA);
}

// The list's hold keeps the renderer alive after the test lets go of it. When the list ends, its
// name has to reach the pool before the renderer goes, because the renderer's end is what deletes
// the pooled names.
TEST_F(PrimitivesTest, TheLastListOfARendererNobodyHoldsEndsItAndItsPoolDeletesTheName) {
  bool ended = false;
  // Made on the heap because the last reference ends it; the renderers of the other tests are
  // local variables.
  Reference<OpenGL, false> renderer(new (Heap{}) Testing::WatchedRenderer(ended));
  renderer->Init(0);
  Reference<Graphic, false> made(&renderer->CreatePrimitives(kPrimitiveLines, Vertices<Point<float>>(), 0, 1));
  // Read now, since the list is gone by the time the deletion is checked.
  const unsigned int name = static_cast<const OpenGL::PrimitivesBase&>(*made).buffer;
  renderer = nullptr;
  EXPECT_FALSE(ended) << "the list holds it";
  TakeCalls();
  made = nullptr;
  EXPECT_TRUE(ended);
  const Calls calls = TakeCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), Call("glDeleteBuffers", 1, NameList{{name}})), calls.end());
}

// The framebuffer flag alone leaves the renderer on the fixed-function path. The texture is made
// for the first coloured list and shared by later ones.
TEST_F(PrimitivesTest, TheFixedFunctionTintTextureIsMadeOnceAndGoesBackAtDeinit) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kFramebufferFlag);
  const Reference<Graphic, false> plain(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<Point<float>>(), 0, 1));
  EXPECT_EQ(renderer.whiteTexture, 0u) << "plain lists need none";
  const Reference<Graphic, false> first(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<ColouredPoint>(), 0, 1));
  const unsigned int white = renderer.whiteTexture;
  EXPECT_NE(white, 0u);
  TakeCalls();
  const Reference<Graphic, false> second(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<ColouredPoint>(), 0, 1));
  const Calls calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glGenTextures", 1)), 0);
  EXPECT_EQ(renderer.whiteTexture, white);
  // Puts another name in the pool first. At Deinit the white texture's name joins it from behind,
  // so a single call deletes 90 and then the white one, and the field goes back to 0.
  renderer.textureNames.Give(90);
  renderer.Deinit();
  const Calls deinit = TakeCalls();
  EXPECT_NE(std::find(deinit.begin(), deinit.end(), Call("glDeleteTextures", 2, NameList{{90, white}})), deinit.end());
  EXPECT_EQ(renderer.whiteTexture, 0u);
}

// On this path the tint travels in the colour uniform, so a coloured list needs no texture.
TEST_F(PrimitivesTest, ShaderPathListsMakeNoTintTexture) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  const Reference<Graphic, false> made(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<ColouredPoint>(), 0, 1));
  EXPECT_EQ(renderer.whiteTexture, 0u);
}

// A gate once left fixed-function lists of colours per vertex undrawn below an opacity of 0.75, and
// drew them unfaded above it.
TEST_F(PrimitivesTest, FixedFunctionListsAreDrawnAndFadedAtEveryOpacity) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kFramebufferFlag);
  const Reference<Graphic, false> plain(
      &renderer.CreatePrimitives(kPrimitiveTriangles, Vertices<Point<float>>(), 0, 1));
  const Reference<Graphic, false> coloured(
      &renderer.CreatePrimitives(kPrimitiveTriangles, Vertices<ColouredPoint>(), 0, 1));
  const Colour red{1, 0, 0, 1};
  // The values lie just below, on and well below 0.75, and end with 0, where the draw call is
  // still expected.
  for (const float opacity : {0.74f, 0.75f, 0.5f, 0.0f}) {
    SCOPED_TRACE("opacity " + std::to_string(opacity));
    // The colour's own alpha is 1, so the faded alpha equals the opacity exactly and can be
    // compared without a tolerance.
    const Floats faded{{1, 0, 0, opacity}};
    TakeCalls();
    plain->Render(Transform{0, 0, 1, 1, 0, opacity}, red);
    Calls calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("glColor4fv", faded)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("glDrawArrays", 4u, 0, 3)), calls.end());
    // The same fade takes another way here: the plain list sent it with glColor4fv, the coloured
    // one sends it as the constant of the texture environment.
    coloured->Render(Transform{0, 0, 1, 1, 0, opacity}, red);
    calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("glTexEnvfv", kTextureEnv, 0x2201u, faded)), calls.end())
        << "the vertices' colours times the faded colour";
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("glDrawArrays", 4u, 0, 3)), calls.end());
  }
}

TEST_F(PrimitivesTest, TenThousandListsMadeAndEndedInTurnGenerateOneBufferName) {
  Testing::TestRenderer renderer;
  Start(renderer, OpenGL::kShaderFlag);
  // The reference ends with each round, so the name is back in the pool before the next list asks
  // for one. Only the first round finds the pool empty.
  for (unsigned int cycle = 0; cycle < 10000; ++cycle)
    const Reference<Graphic, false> made(
        &renderer.CreatePrimitives(kPrimitiveTriangles, Vertices<Point<float>>(), 0, 1));
  const Calls calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glGenBuffers", 1)), 1);
  EXPECT_EQ(renderer.bufferNames.freeNames.GetSize(), 1u);
}

TEST_F(PrimitivesTest, RenderMakesNoHeapCallOnEitherPath) {
  for (const unsigned char flags : {0, 1, 2, 3}) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    Testing::TestRenderer renderer;
    Start(renderer, flags);
    // Filled before the counting starts, so neither the lists nor the growth of this vector is
    // counted.
    std::vector<Reference<Graphic, false>> lists;
    for (const unsigned char options : {0, 1, 2, 3}) {
      lists.emplace_back(&renderer.CreatePrimitives(kPrimitiveTriangles, Vertices<Point<float>>(), options, 1));
      lists.emplace_back(&renderer.CreatePrimitives(kPrimitiveLines, Vertices<ColouredPoint>(), options, 1));
    }
    // The recording functions store each call as text and would allocate on their own, so silent
    // ones take their place while the draws are counted.
    const GLFunctions recording = gl;
    gl = Testing::SilentGL();
    // Eight lists over 100 frames make 800 draws for each set of flags, across both vertex types
    // and all four low option values.
    Vantor::Testing::AudioThreadCounter counter;
    for (unsigned int frame = 0; frame < 100; ++frame)
      for (const auto& list : lists) list->Render(Transform{1, 2, 3, 4, 0, 0.5f}, Colour{1, 1, 1, 1});
    // Stops before the checks, whose own allocations must not be counted. The recording table is
    // put back so that the next round's Start finds it in place.
    counter.Stop();
    gl = recording;
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  }
}

}  // namespace
}  // namespace Vantor::System::Common
