/*
 * Drives the renderer's start, end, name pools and small operations against a recorded GL, and
 * compares the calls as text, mostly as whole ordered lists. The recorder answers from values a
 * test sets before Init, such as size limits, link statuses, an info log and the next free name.
 * Init turns the requested flags into settled ones and picks the shader or the fixed-function
 * path, which shows in the function pointers the renderer then holds. Tests take and forget the
 * calls between phases, so a later expectation holds only what the last step did.
 */
#include "framework/gui/opengl/OpenGL.h"

#include "framework/gui/opengl/LegacyMatrix.h"
#include "framework/gui/opengl/ShaderMatrix.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/gui/opengl/tests/TestRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace Vantor::System::Common {
namespace {

using Testing::Call;
using Testing::kPointer;
using Testing::LogLine;
using Testing::NameList;
using Calls = std::vector<std::string>;

// Both limits are keys of the recorder's integers as well as arguments of the expected queries, so
// one constant ties the scripted answer to the call that asks for it.
constexpr unsigned int kMaxTextureSize = 0x0D33;
constexpr unsigned int kMaxRenderbufferSize = 0x84E8;

/// The calls of Init up to and with the size queries, for every set of flags.
Calls OpeningOfInit() {
  // The lists are compared as whole vectors, so the order here is part of the expectation: moving
  // a state call in Init fails the tests even when the GL would end in the same state.
  return {Call("glGetError"),
          Call("glGetString", 0x1F00u),
          Call("glGetString", 0x1F01u),
          Call("glDisable", 0x0B71u),
          Call("glEnable", 0x0C11u),
          Call("glEnable", 0x0BE2u),
          Call("glBlendFuncSeparate", 0x0302u, 0x0303u, 1u, 0x0303u),
          Call("glLineStipple", 1, static_cast<unsigned short>(0x5555)),
          Call("glTexEnvi", 0x2300u, 0x2200u, 0x2100),
          Call("glPixelStorei", 0x0CF5u, 1),
          Call("glPixelStorei", 0x0D05u, 1),
          Call("glColorMask", 1, 1, 1, 1),
          Call("glGetIntegerv", kMaxTextureSize, kPointer),
          Call("glGetIntegerv", kMaxRenderbufferSize, kPointer)};
}

/// The eight steps of building one program whose objects get the names program, program + 1 and + 2.
Calls BuildingOf(unsigned int program, const char* attribute1) {
  // The program is created before its shaders, which is why it has the lowest of the three names.
  // BuildingOf(1) covers 1, 2 and 3, so the next program starts at 4 with shaders 5 and 6.
  const unsigned int vertex = program + 1;
  const unsigned int fragment = program + 2;
  Calls calls = {Call("glCreateProgram"),
                 Call("glCreateShader", 0x8B31u),
                 Call("glShaderSource", vertex, 1, kPointer, kPointer),
                 Call("glCompileShader", vertex),
                 Call("glCreateShader", 0x8B30u),
                 Call("glShaderSource", fragment, 1, kPointer, kPointer),
                 Call("glCompileShader", fragment),
                 Call("glAttachShader", program, vertex),
                 Call("glAttachShader", program, fragment),
                 Call("glBindAttribLocation", program, 0u, "position"),
                 Call("glBindAttribLocation", program, 1u, attribute1),
                 Call("glLinkProgram", program)};
  // The recorder numbers locations in the order they are asked for, so this order decides the
  // values the Init test expects: 10 to 14 for the first program, 15 to 19 for the second.
  for (const char* uniform : {"g_viewport_origin", "g_viewport_size", "g_offset", "g_scale", "g_colour"})
    calls.push_back(Call("glGetUniformLocation", program, uniform));
  // The link status is read only after the locations have been asked for, so a program that fails
  // to link has gone through those queries too. The shaders are deleted last; GL keeps an attached
  // shader alive until its program lets go of it.
  calls.push_back(Call("glGetProgramiv", program, 0x8B82u, kPointer));
  calls.push_back(Call("glDeleteShader", vertex));
  calls.push_back(Call("glDeleteShader", fragment));
  return calls;
}

// Taking the left list by value lets a chain of sums extend one temporary while named lists on
// either side stay unchanged.
Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Fixture for the tests that need one recorder and one renderer.
class OpenGLTest : public ::testing::Test {
 protected:
  // 8192 is above the 4096 that framebuffer objects need, so a request for them is kept unless a
  // test lowers a limit. The two texts come back in the log lines of Init.
  void SetUp() override {
    mGL.texts = {{0x1F00, "Vendor X"}, {0x1F01, "Renderer Y"}};
    mGL.integers = {{kMaxTextureSize, 8192}, {kMaxRenderbufferSize, 8192}};
  }

  /// The calls since the last look, which forgets them.
  Calls TakeCalls() { return std::exchange(mGL.calls, {}); }

  // Members are built in the order of declaration and destroyed in reverse. The recorder has to
  // come first, so that it is in place while the renderer is built and still there when the
  // renderer ends.
  Testing::RecordingGL mGL;
  Testing::LogCapture mLog;
  Testing::TestRenderer mRenderer;
};

// Before Init the release pointer and the pool functions already point at callable functions
// rather than null. The recorder was there before the renderer, so an empty call list proves that
// the constructor itself made no GL call.
TEST_F(OpenGLTest, ConstructionLeavesEverythingForInit) {
  EXPECT_EQ(mRenderer.flags, 0);
  EXPECT_EQ(mRenderer.pathRelease, &OpenGL::Private::DeinitNull);
  EXPECT_EQ(mRenderer.currentProgram, &mRenderer.untexturedProgram);
  EXPECT_EQ(mRenderer.bufferNames.generateNames, &OpenGL::Objects::Generate);
  EXPECT_EQ(mRenderer.textureNames.deleteNames, &OpenGL::Objects::Delete);
  EXPECT_EQ(mRenderer.ownFramebuffer, 0u);
  EXPECT_EQ(mRenderer.GetCurrent(), nullptr);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (unsigned int i = 0; i < 16; ++i) EXPECT_EQ(OpenGL::st_matrixcache[i], identity[i]) << i;
  EXPECT_TRUE(mGL.calls.empty()) << "no GL before Init";
}

// With no flags the path adds a single call of its own, the client state for vertices, before the
// closing error check; no program is created.
TEST_F(OpenGLTest, InitOnTheFixedFunctionPathRunsItsStepsInOrder) {
  mRenderer.Init(0);
  EXPECT_EQ(TakeCalls(), (OpeningOfInit() + Calls{Call("glEnableClientState", 0x8074u), Call("glGetError")}));
  EXPECT_EQ(mLog.lines,
            (std::vector<LogLine>{{Debug::kLogTrace, "Vendor: Vendor X"}, {Debug::kLogTrace, "Renderer: Renderer Y"}}));
  EXPECT_EQ(mRenderer.flags, 0);
  EXPECT_EQ(mRenderer.viewportBottomLeft, &OpenGL::LegacyMatrix::InitViewPort<false>);
  EXPECT_EQ(mRenderer.viewportTopLeft, &OpenGL::LegacyMatrix::InitViewPort<true>);
  EXPECT_EQ(mRenderer.pathRelease, &OpenGL::LegacyMatrix::Deinit);
}

TEST_F(OpenGLTest, InitOnTheShaderPathBuildsBothProgramsAndLeavesTheUntexturedOneInUse) {
  mRenderer.Init(OpenGL::kShaderFlag);
  // Two error checks end the sequence in a row: the first closes the set-up of the shader path,
  // the second closes Init itself.
  const Calls shaderPath = Calls{Call("glGetError")} + BuildingOf(1, "colour") + BuildingOf(4, "texcoord") +
                           Calls{Call("glUseProgram", 1u), Call("glEnableVertexAttribArray", 0u), Call("glGetError")};
  EXPECT_EQ(TakeCalls(), (OpeningOfInit() + shaderPath + Calls{Call("glGetError")}));
  EXPECT_EQ(mRenderer.flags, OpenGL::kShaderFlag);
  EXPECT_EQ(mRenderer.currentProgram, &mRenderer.untexturedProgram);
  const OpenGL::ProgramRecord& untextured = mRenderer.untexturedProgram;
  const OpenGL::ProgramRecord& textured = mRenderer.texturedProgram;
  // Collecting the fields in one vector makes a failure print them all together. The program name
  // is cast because the locations are signed.
  EXPECT_EQ((std::vector<int>{static_cast<int>(untextured.program), untextured.viewportOrigin, untextured.viewportSize,
                              untextured.offset, untextured.scale, untextured.colour}),
            (std::vector<int>{1, 10, 11, 12, 13, 14}))
      << "the locations in the record's order";
  EXPECT_EQ(textured.program, 4u);
  // The colour is the fifth location of the second program: 10 + 5 + 4 = 19.
  EXPECT_EQ(textured.colour, 19);

  // The untextured program's shaders got the sources without "TX", the textured program's with it.
  const CStringView tx[] = {CStringView("TX")};
  // Runs the embedded source through the same preprocessing the renderer uses and copies it by
  // size, so the comparison does not depend on a terminator.
  const auto edited = [](const Resources::Item* source, OpenGL::ShaderMatrix::Defines defines) {
    const Array<unsigned char> text = OpenGL::ShaderMatrix::Preprocess(source->GetData(), defines);
    return std::string(reinterpret_cast<const char*>(text.GetData()), text.GetSize());
  };
  // The sources are recorded in the order they were handed over: vertex then fragment, first for
  // the untextured program and then for the textured one.
  EXPECT_EQ(mGL.sources,
            (std::vector<std::string>{edited(&vertex_shader, {}), edited(&fragment_shader, {}),
                                      edited(&vertex_shader, {tx, 1}), edited(&fragment_shader, {tx, 1})}));
  EXPECT_EQ(mRenderer.viewportTopLeft, &OpenGL::ShaderMatrix::InitViewPort<true>);
  EXPECT_EQ(mRenderer.viewportBottomLeft, &OpenGL::ShaderMatrix::InitViewPort<false>);
  EXPECT_EQ(mRenderer.pathRelease, &OpenGL::ShaderMatrix::Deinit);
}

TEST_F(OpenGLTest, AnUntexturedProgramThatDoesNotLinkStillHasTheTexturedOneBuiltAndBothDeleted) {
  // Maps program name 1 to a link status of 0. Program 4 has no entry and counts as linked, which
  // is why the log below holds a single line.
  mGL.statuses = {{1, 0}};
  mGL.infoLog = "error\n";
  mRenderer.Init(OpenGL::kShaderFlag);
  const Calls calls = TakeCalls();
  const auto count = [&calls](const std::string& call) { return std::count(calls.begin(), calls.end(), call); };
  EXPECT_EQ(count(Call("glCreateProgram")), 2);
  EXPECT_EQ(count(Call("glLinkProgram", 4u)), 1) << "the textured program is built all the same";
  EXPECT_EQ(count(Call("glDeleteProgram", 1u)), 1);
  EXPECT_EQ(count(Call("glDeleteProgram", 4u)), 1);
  EXPECT_EQ(mLog.Of(Debug::kLogDeprecated), (std::vector<std::string>{"error"})) << "the failed program's log only";
  // One failed program is enough to drop the shader flag, and the release pointer then belongs to
  // the fixed-function path.
  EXPECT_EQ(mRenderer.flags, 0);
  EXPECT_EQ(mRenderer.pathRelease, &OpenGL::LegacyMatrix::Deinit);
}

TEST_F(OpenGLTest, ATexturedProgramThatDoesNotLinkEndsOnTheFixedFunctionPathWithBothProgramsDeleted) {
  mGL.statuses = {{4, 0}};
  // The text has 34 characters; with its terminator that makes the 35 passed to
  // glGetProgramInfoLog below. The spaces, tab and line breaks are there to exercise the splitting
  // and trimming of the log.
  mGL.infoLog = "error: no texcoord\n  at line 12 \t\n";
  mRenderer.Init(OpenGL::kShaderFlag);
  const Calls calls = TakeCalls();
  // The failure does not cut the set-up short: the shaders 5 and 6 are deleted and program 1 is
  // still put in use. Only then is the path undone, attribute first and both programs after it,
  // and the fixed-function path set up in its place.
  const Calls ending = {Call("glGetProgramiv", 4u, 0x8B82u, kPointer),
                        Call("glGetProgramiv", 4u, 0x8B84u, kPointer),
                        Call("glGetProgramInfoLog", 4u, 35, kPointer, kPointer),
                        Call("glDeleteShader", 5u),
                        Call("glDeleteShader", 6u),
                        Call("glUseProgram", 1u),
                        Call("glEnableVertexAttribArray", 0u),
                        Call("glGetError"),
                        Call("glDisableVertexAttribArray", 0u),
                        Call("glDeleteProgram", 1u),
                        Call("glDeleteProgram", 4u),
                        Call("glEnableClientState", 0x8074u),
                        Call("glGetError")};
  // Guards the iterator arithmetic on the next line, which would step before the start of a list
  // shorter than the 13 expected calls.
  ASSERT_GT(calls.size(), ending.size());
  EXPECT_EQ(Calls(calls.end() - static_cast<long>(ending.size()), calls.end()), ending);
  // The log is reported line by line with the white space at both ends removed, and the final line
  // break adds no empty entry.
  EXPECT_EQ(mLog.Of(Debug::kLogDeprecated), (std::vector<std::string>{"error: no texcoord", "at line 12"}));
  EXPECT_EQ(mRenderer.flags, 0);
  EXPECT_EQ(mRenderer.viewportTopLeft, &OpenGL::LegacyMatrix::InitViewPort<true>);
  EXPECT_EQ(mRenderer.pathRelease, &OpenGL::LegacyMatrix::Deinit);
}

// Uses no fixture, because every case needs its own recorder, limits and renderer.
TEST(OpenGLLimits, FramebufferObjectsNeedTexturesAndRenderbuffersOf4096Pixels) {
  // Flags are bits: 1 asks for the shader path, 2 for framebuffer objects. A limit that is too
  // small clears only bit 2, so a request of 3 with 2048-pixel textures settles at 1, while a
  // request of 2 settles at 0.
  const struct {
    unsigned char requested;
    int textureLimit;
    int renderbufferLimit;  ///< 0: the GL rejects the query
    unsigned char settled;
    const char* why;
  } cases[] = {
      {3, 8192, 8192, 3, "both large"},
      {3, 2048, 8192, 1, "small textures"},
      {2, 8192, 2048, 0, "small renderbuffers"},
      {2, 4096, 4096, 2, "4096 is enough"},
      {2, 4095, 8192, 0, "4095 is not"},
      {2, 8192, 0, 2, "no renderbuffer query: the texture limit alone"},
      {2, 2048, 0, 0, "no renderbuffer query, small textures"},
      {0, 8192, 8192, 0, "not asked for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Testing::RecordingGL recording;
    recording.integers = {{kMaxTextureSize, c.textureLimit}};
    // Leaving the entry out is how the recorder is made to reject the query. Writing a 0 instead
    // would be an answer, and a different case.
    if (c.renderbufferLimit) recording.integers[kMaxRenderbufferSize] = c.renderbufferLimit;
    // Starting at 40 makes the first generated name easy to tell from the 0 that means no
    // framebuffer of its own.
    recording.nextName = 40;
    // Has to be read before Init, which may replace this pointer in the shared function table.
    const auto bind = gl.glBindFramebuffer;
    Testing::TestRenderer renderer;
    renderer.Init(c.requested);
    EXPECT_EQ(renderer.flags, c.settled);
    const Calls& calls = recording.calls;
    const bool generated = std::find(calls.begin(), calls.end(), Call("glGenFramebuffers", 1)) != calls.end();
    // The settled flag decides all of this together: the renderer's own framebuffer, the room for
    // eight render buffers and which bind function stays in the table. Without it the bind pointer
    // is swapped, so calls through it no longer reach the GL's function.
    if (c.settled & OpenGL::kFramebufferFlag) {
      EXPECT_TRUE(generated);
      EXPECT_EQ(renderer.ownFramebuffer, 40u) << "the first name made";
      EXPECT_EQ(renderer.renderBuffers.GetCapacity(), 8u);
      EXPECT_EQ(gl.glBindFramebuffer, bind) << "the GL's own bind";
    } else {
      EXPECT_FALSE(generated);
      EXPECT_EQ(renderer.ownFramebuffer, 0u);
      EXPECT_EQ(renderer.renderBuffers.GetCapacity(), 0u) << "no room made";
      EXPECT_EQ(gl.glBindFramebuffer, &OpenGL::Private::glBindFramebuffer_NULL);
    }
    // The pools work on the GL's functions, with room for 1024 names each.
    EXPECT_EQ(renderer.bufferNames.generateNames, gl.glGenBuffers);
    EXPECT_EQ(renderer.bufferNames.deleteNames, gl.glDeleteBuffers);
    EXPECT_EQ(renderer.textureNames.generateNames, gl.glGenTextures);
    EXPECT_EQ(renderer.textureNames.deleteNames, gl.glDeleteTextures);
    EXPECT_EQ(renderer.bufferNames.freeNames.GetCapacity(), 1024u);
    EXPECT_EQ(renderer.textureNames.freeNames.GetCapacity(), 1024u);
  }
}

TEST_F(OpenGLTest, AGLWithoutMipmapGenerationGetsTheAutomaticOne) {
  // Cleared before Init, because Init is where a missing function is filled in. The replacement
  // sets a texture parameter instead of generating anything at the time of the call.
  gl.glGenerateMipmap = nullptr;
  mRenderer.Init(0);
  ASSERT_EQ(gl.glGenerateMipmap, &OpenGL::Private::GenerateMipmap);
  TakeCalls();
  gl.glGenerateMipmap(0x0DE1);
  EXPECT_EQ(TakeCalls(), (Calls{Call("glTexParameteri", 0x0DE1u, 0x8191u, 1)}));
}

TEST_F(OpenGLTest, AGLWithMipmapGenerationKeepsIt) {
  const auto own = gl.glGenerateMipmap;
  mRenderer.Init(0);
  EXPECT_EQ(gl.glGenerateMipmap, own);
}

// Deinit works from the objects drawn into down to the programs. The order is compared in full,
// with an error check at each end.
TEST_F(OpenGLTest, DeinitDeletesTheRenderBuffersTheOwnFramebufferThePoolsAndThenThePath) {
  mRenderer.Init(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const unsigned int own = mRenderer.ownFramebuffer;
  // The last three numbers are the names: 21 is deleted as a framebuffer, 22 and 23 as
  // renderbuffers, 23 first. The two entries differ in their final bool, yet both are deleted in
  // the same way.
  mRenderer.renderBuffers.Append({64, 32, 21, 22, 23, true});
  mRenderer.renderBuffers.Append({128, 64, 31, 32, 33, false});
  // Giving names straight to the pools needs no GL call and leaves Deinit something to delete.
  // Names 7 and 8 go out in one call with a count of 2, in the order given.
  mRenderer.textureNames.Give(7);
  mRenderer.textureNames.Give(8);
  mRenderer.bufferNames.Give(9);
  TakeCalls();
  mRenderer.Deinit();
  EXPECT_EQ(TakeCalls(),
            (Calls{Call("glGetError"), Call("glDeleteRenderbuffers", 1, NameList{{23}}),
                   Call("glDeleteRenderbuffers", 1, NameList{{22}}), Call("glDeleteFramebuffers", 1, NameList{{21}}),
                   Call("glDeleteRenderbuffers", 1, NameList{{33}}), Call("glDeleteRenderbuffers", 1, NameList{{32}}),
                   Call("glDeleteFramebuffers", 1, NameList{{31}}), Call("glDeleteFramebuffers", 1, NameList{{own}}),
                   Call("glDeleteTextures", 2, NameList{{7, 8}}), Call("glDeleteBuffers", 1, NameList{{9}}),
                   Call("glDisableVertexAttribArray", 0u), Call("glDeleteProgram", mRenderer.untexturedProgram.program),
                   Call("glDeleteProgram", mRenderer.texturedProgram.program), Call("glGetError")}));
  // The pools are emptied along with the deletion, so a deleted name cannot be taken again.
  EXPECT_TRUE(mRenderer.textureNames.freeNames.Empty());
  EXPECT_TRUE(mRenderer.bufferNames.freeNames.Empty());
  // A nonzero name or a filled list is therefore no sign of a live object after Deinit.
  EXPECT_EQ(mRenderer.renderBuffers.GetSize(), 2u) << "the entries stay";
  EXPECT_EQ(mRenderer.ownFramebuffer, own) << "the field keeps the old name";
}

TEST_F(OpenGLTest, DeinitOnTheFixedFunctionPathWithoutFramebuffersDeletesOnlyThePools) {
  mRenderer.Init(0);
  mRenderer.textureNames.Give(3);
  TakeCalls();
  mRenderer.Deinit();
  // An empty pool still issues its delete call, with a count of 0. The fixed-function path adds no
  // call of its own.
  EXPECT_EQ(TakeCalls(), (Calls{Call("glGetError"), Call("glDeleteTextures", 1, NameList{{3}}),
                                Call("glDeleteBuffers", 0, NameList{}), Call("glGetError")}));
}

// The pools work as stacks and ask the GL for a name only when they are empty, one at a time.
TEST_F(OpenGLTest, ANameGivenBackIsTheNextOneTaken) {
  mGL.nextName = 70;
  mRenderer.Init(0);
  TakeCalls();
  const unsigned int first = mRenderer.textureNames.Take();
  const unsigned int second = mRenderer.textureNames.Take();
  EXPECT_EQ(TakeCalls(), (Calls{Call("glGenTextures", 1), Call("glGenTextures", 1)}));
  // Names 70 and 71 were made. Giving back 71 and then 70 leaves 70 on top, so the next Take
  // returns 70 and the one after it 71.
  mRenderer.textureNames.Give(second);
  mRenderer.textureNames.Give(first);
  EXPECT_EQ(mRenderer.textureNames.Take(), first) << "a bitmap made after another's end gets its texture";
  EXPECT_EQ(mRenderer.textureNames.Take(), second);
  EXPECT_TRUE(TakeCalls().empty()) << "nothing new made";
  // The buffer pool does not share the textures' free names. The recorder counts on across both
  // kinds, hence 72 after the textures 70 and 71.
  EXPECT_EQ(mRenderer.bufferNames.Take(), 72u) << "buffers come from glGenBuffers";
  EXPECT_EQ(TakeCalls(), (Calls{Call("glGenBuffers", 1)}));
}

// Init is never called here, so these operations are shown to work on the function table directly.
TEST_F(OpenGLTest, SmallOperations) {
  EXPECT_EQ(mRenderer.GetType(), Key32(0xC84A868Au));
  // Only the address is compared; the canvas is not used for drawing.
  Canvas& canvas = *Vantor::Detail::NullInstance<Canvas>::instance;
  mRenderer.currentCanvas = &canvas;
  EXPECT_EQ(mRenderer.GetCurrent(), &canvas);
  EXPECT_FALSE(mRenderer.inAccess);
  mRenderer.BeginAccess();
  EXPECT_TRUE(mRenderer.inAccess);
  EXPECT_EQ(mRenderer.GetCurrent(), &canvas);
  mRenderer.EndAccess();
  EXPECT_FALSE(mRenderer.inAccess);
  // Ending the access also forgets the current canvas, whereas beginning it left the canvas as it
  // was.
  EXPECT_EQ(mRenderer.GetCurrent(), nullptr);

  mRenderer.Clear(Colour{0.25f, 0.5f, 0.75f, 1});
  mRenderer.EnableBlend(false);
  mRenderer.EnableBlend(true);
  mRenderer.SetBlending(Blending::kPremultiplied);
  mRenderer.SetBlending(Blending::kStraight);
  mRenderer.SetClip(Rect<int>{1, 2, 3, 4});
  // Six calls come from seven steps' worth of state: Clear makes two, the blend switches and modes
  // one each, and SetClip none. Going back to straight blending restores the four factors that
  // Init sets.
  EXPECT_EQ(TakeCalls(), (Calls{Call("glClearColor", 0.25f, 0.5f, 0.75f, 1.0f), Call("glClear", 0x4000u),
                                Call("glDisable", 0x0BE2u), Call("glEnable", 0x0BE2u),
                                Call("glBlendFunc", 1u, 0x0303u),
                                Call("glBlendFuncSeparate", 0x0302u, 0x0303u, 1u, 0x0303u)}))
      << "no error checks, and the renderer's clip does nothing";
}

}  // namespace
}  // namespace Vantor::System::Common
