/*
 * Takes each of the eight bitmap classes through creation, sizing, upload, drawing, clipping and
 * its end, and compares the recorded GL calls with lists put together from the flags of the
 * member. An entry number from 0 to 7 stands for a member: bit 0 is the shader path, bit 1
 * framebuffer objects and bit 2 mipmaps. Made supplies a fresh renderer and bitmap, and helpers
 * such as SamplingOf and NewRenderBufferCalls supply pieces of the expected lists, joined by
 * operator+. Further tests follow what an ending bitmap returns to its renderer: the texture name,
 * a held render buffer, the current canvas and its reference.
 */
#include "framework/gui/opengl/Bitmap.h"
#include "framework/gui/opengl/CreateBitmapBinder.h"

#include "framework/gui/opengl/tests/BitmapRig.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

// The family as a whole: which member each renderer and request make, the texture names, and each
// operation's calls for every member as its flags predict them.

namespace Vantor::System::Common::Testing {
namespace {

// Takes the first list by value and extends that copy, so shared lists such as kApplySetCurrent
// can stand on either side without being changed.
Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

/// A bitmap of the member on a renderer of the member's flags, its creation's calls taken.
struct Made {
  explicit Made(Member m) : rig(m.Flags()), bitmap(rig.Make(true, m.Mipmap())) { rig.TakeCalls(); }

  // Has to stay ahead of bitmap: members are built in this order and the bitmap is made from the
  // rig, and they are destroyed in reverse, so the bitmap ends while its renderer is still there.
  BitmapRig rig;
  BitmapReference bitmap;
};

TEST(BitmapFamily, TheTableHoldsEightFactoriesEachMakingTheMemberOfItsBits) {
  using Table = OpenGL::Private::CreateBitmapBinder::Table;
  static_assert(std::size(Table::kFunctions) == 8 && Table::kCount == 8);
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    SCOPED_TRACE(Member{entry}.Name());
    BitmapRig rig(Member{entry}.Flags());
    // Calls the factory straight from the table, past the choice CreateBitmap makes from flags and
    // request. The reference then owns the new bitmap and ends it with the loop pass.
    const BitmapReference bitmap(static_cast<OpenGL::AbstractBitmap*>(Table::kFunctions[entry](rig.renderer, false)));
    const OpenGL::AbstractBitmap& made = *bitmap;
    // On a reference to a polymorphic class, typeid gives the class of the object itself, so this
    // names the member made and not AbstractBitmap.
    EXPECT_EQ(typeid(made), ClassOf(entry));
  }
}

TEST(BitmapFamily, RendererFlagsAndTheMipmapRequestChooseTheMemberAndAlphaOnlyTheFormat) {
  // The entry is the two low bits of the flags, plus 4 for mipmaps. For 0xFD with mipmaps the low
  // bits are 1, which gives 1 + 4 = 5.
  const struct {
    unsigned char flags;
    bool mipmap;
    unsigned int entry;
  } cases[] = {
      {0, false, 0},
      {1, false, 1},
      {2, false, 2},
      {3, false, 3},
      {0, true, 4},
      {1, true, 5},
      {2, true, 6},
      {3, true, 7},
      // Bits above the two lowest play no part.
      {0xFC, false, 0},
      {0xFD, true, 5},
      {0xFE, false, 2},
      {0xFF, true, 7},
  };
  for (const auto& c : cases) {
    for (const bool alpha : {false, true}) {
      SCOPED_TRACE("flags " + std::to_string(c.flags) + (c.mipmap ? ", mipmap" : "") + (alpha ? ", alpha" : ""));
      // The rig starts up with the two low bits only; the full value is stored in the renderer
      // afterwards, so the extra bits are present when the bitmap is created but not during the
      // renderer's own setup.
      BitmapRig rig(c.flags & 3);
      rig.renderer.flags = c.flags;
      const unsigned int name = rig.recording.nextName;
      const BitmapReference bitmap = rig.Make(alpha, c.mipmap);
      const OpenGL::AbstractBitmap& made = *bitmap;
      EXPECT_EQ(typeid(made), ClassOf(c.entry));
      EXPECT_EQ(FormatOf(*bitmap), alpha ? 0x1908u : 0x1907u);
      // Creation makes a texture name and nothing else. The texture gets its storage only in
      // SetSize, so there is no glTexImage2D here.
      EXPECT_EQ(rig.TakeCalls(), (Calls{Call("glGetError"), Call("glGenTextures", 1), Call("glGetError")}));
      EXPECT_EQ(bitmap->GetTexture(), name);
    }
  }
}

TEST(BitmapFamily, ANewBitmapIsOneByOneAtDensityOneUnclippedAndHoldsNoRenderBuffer) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    SCOPED_TRACE(Member{entry}.Name());
    BitmapRig rig(Member{entry}.Flags());
    // Goes to the renderer directly instead of through rig.Make, which returns a reference and
    // would hide the count of zero. Until the reference below takes it, nothing owns this canvas.
    System::Canvas& made = rig.renderer.CreateBitmap(true, Member{entry}.Mipmap());
    EXPECT_EQ(made.GetRetainCount(), 0u) << "the caller takes the first reference";
    const BitmapReference bitmap(&dynamic_cast<OpenGL::AbstractBitmap&>(made));
    EXPECT_EQ(&bitmap->GetClass(), &System::Canvas::kObjectType);
    EXPECT_EQ(bitmap->GetSize(), (Size<int>{1, 1}));
    EXPECT_EQ(bitmap->GetPixelDensity(), 1);
    EXPECT_EQ(bitmap->GetPixelSize(), (Size<float>{1.0f, 1.0f}));
    EXPECT_EQ(bitmap->GetTextureSize(), (Size<int>{1, 1}));
    EXPECT_EQ(bitmap->GetClip(), (Rect<int>{0, 0, 32767, 32767}));
    EXPECT_EQ(HeldFramebufferOf(*bitmap), 0u);
    EXPECT_FALSE(bitmap->IsWindow());
    EXPECT_EQ(&bitmap->GetRenderer(), &rig.renderer);
  }
}

TEST(BitmapFamily, TextureNamesGoBackWithoutAGLCallAndComeOutLastGivenFirst) {
  BitmapRig rig(OpenGL::kShaderFlag);
  BitmapReference a = rig.Make(true, false);
  BitmapReference b = rig.Make(true, false);
  const unsigned int nameA = a->GetTexture();
  const unsigned int nameB = b->GetTexture();
  EXPECT_NE(nameA, nameB);
  rig.TakeCalls();
  // The order of the two ends matters: b gives its name back last, so the next bitmap made
  // receives nameB and the one after it nameA.
  a = nullptr;
  b = nullptr;
  EXPECT_EQ(rig.TakeCalls(), (Calls{Call("glGetError"), Call("glGetError"), Call("glGetError"), Call("glGetError")}))
      << "each end reports pending errors and makes no other call";
  const BitmapReference first = rig.Make(true, false);
  // Another format and the mipmap member draw on the same pool, so a name is not tied to the kind
  // of bitmap that had it before.
  const BitmapReference second = rig.Make(false, true);
  EXPECT_EQ(first->GetTexture(), nameB);
  EXPECT_EQ(second->GetTexture(), nameA);
  const Calls reused = rig.TakeCalls();
  EXPECT_EQ(std::count(reused.begin(), reused.end(), Call("glGenTextures", 1)), 0);
  const BitmapReference third = rig.Make(true, false);
  EXPECT_EQ(rig.TakeCalls(), (Calls{Call("glGetError"), Call("glGenTextures", 1), Call("glGetError")}))
      << "an empty pool makes a new name";
}

TEST(BitmapFamily, ExportBitmapLogsOncePerCallAndAnswersZerosWithoutAGLCall) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    SCOPED_TRACE(Member{entry}.Name());
    Made made(Member{entry});
    made.bitmap->SetSize({10, 10}, 2);
    made.rig.TakeCalls();
    for (unsigned int call = 1; call <= 2; ++call) {
      const ExportedBitmap exported = made.bitmap->ExportBitmap();
      const BitmapInfo& info = exported.Get<0>();
      EXPECT_EQ((std::vector<int>{info.width, info.height, info.format, info.density}), (std::vector<int>(4, 0)));
      EXPECT_EQ(exported.Get<1>().GetSize(), 0u);
      // The log keeps its lines over both calls, so the expected list holds one copy after the
      // first call and two after the second. A notice given only once would fail in the second
      // round.
      EXPECT_EQ(made.rig.lines.Of(Debug::kLogFailure),
                std::vector<std::string>(call, "OpenGL::Bitmap::ExportBitmap not supported"));
    }
    EXPECT_TRUE(made.rig.TakeCalls().empty());
  }
}

TEST(BitmapFamily, ABitmapKeepsItsRendererUntilItEnds) {
  bool gone = false;
  // Declared before the renderer, as is the flag above, so both still exist when the renderer
  // ends, sets the flag and makes its last calls.
  RecordingGL recording;
  Reference<OpenGL, false> renderer(new (Heap{}) WatchedRenderer(gone));
  renderer->Init(0);
  BitmapReference bitmap(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer->CreateBitmap(true, false)));
  const unsigned int name = bitmap->GetTexture();
  // Gives up the test's reference. From here on the bitmap holds the only one, and ending the
  // bitmap ends the renderer too.
  renderer = nullptr;
  EXPECT_FALSE(gone);
  recording.calls.clear();
  bitmap = nullptr;
  EXPECT_TRUE(gone);
  EXPECT_NE(std::find(recording.calls.begin(), recording.calls.end(), Call("glDeleteTextures", 1, NameList{{name}})),
            recording.calls.end())
      << "the renderer's pool deletes the name it got back";
}

/// A renderer that notes, when it ends, its current canvas and its free texture names.
class InspectedRenderer final : public TestRenderer {
 public:
  // Runs before the destructors of the base classes and of their members, so the pool still holds
  // its names here. The findings go into static fields because the object is gone when the test
  // reads them.
  ~InspectedRenderer() override {
    ended = true;
    currentAtEnd = currentCanvas;
    freeAtEnd.assign(textureNames.freeNames.begin(), textureNames.freeNames.end());
  }

  static inline bool ended = false;
  static inline System::Canvas* currentAtEnd = nullptr;
  static inline std::vector<unsigned int> freeAtEnd;
};

TEST(BitmapFamily, TheLastBitmapOfARendererEndsItOnlyAfterGivingBackItsNameAndTheCurrentCanvas) {
  RecordingGL recording;
  recording.integers = {{0x0D33, 8192}, {0x84E8, 8192}};
  Reference<OpenGL, false> renderer(new (Heap{}) InspectedRenderer);
  renderer->Init(OpenGL::kFramebufferFlag);
  BitmapReference earlier(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer->CreateBitmap(true, false)));
  BitmapReference last(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer->CreateBitmap(true, false)));
  const unsigned int earlierName = earlier->GetTexture();
  const unsigned int lastName = last->GetTexture();
  // Returns its name first, so the free list must later read earlierName, lastName. An end that
  // released the renderer before returning its own name would leave only the first there.
  earlier = nullptr;
  last->SetSize({8, 8}, 1);
  last->SetCurrent();
  renderer = nullptr;
  InspectedRenderer::ended = false;
  // Starts as a non-null pointer, so the nullptr expected below can only have been written by the
  // destructor. A bitmap that let go of the renderer before clearing the current canvas would show
  // up as this same pointer.
  InspectedRenderer::currentAtEnd = last.Get();
  recording.calls.clear();
  last = nullptr;
  ASSERT_TRUE(InspectedRenderer::ended);
  EXPECT_EQ(InspectedRenderer::currentAtEnd, nullptr);
  EXPECT_EQ(InspectedRenderer::freeAtEnd, (std::vector<unsigned int>{earlierName, lastName}));
  EXPECT_NE(std::find(recording.calls.begin(), recording.calls.end(),
                      Call("glDeleteTextures", 2, NameList{{earlierName, lastName}})),
            recording.calls.end())
      << "the pool deletes the returned name with the others";
}

TEST(BitmapFamily, EndingTheCurrentBitmapLeavesNoCanvasCurrent) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  BitmapReference bitmap = rig.Make(true, false);
  bitmap->SetSize({8, 8}, 1);
  bitmap->SetCurrent();
  ASSERT_EQ(rig.renderer.GetCurrent(), bitmap.Get());
  // Ends the bitmap in the middle of its pass. The renderer must forget it here, or GetCurrent
  // would return a pointer to a destroyed canvas.
  bitmap = nullptr;
  EXPECT_EQ(rig.renderer.GetCurrent(), nullptr);
}

// The calls of each operation, a row per member, from the member's flags: a 100 × 30 RGBA bitmap at
// density 2 (power-of-two size 128 × 32, texture 256 × 64).

/// Both sides clamped to the edges, then the member's filters.
Calls SamplingOf(Member m) {
  // The tests compare complete lists, so this order is part of what they check: first the two wrap
  // modes, the same for all members, then the two filters, which the member supplies.
  return {Call("glTexParameteri", kTexture2D, 0x2802u, 0x812F), Call("glTexParameteri", kTexture2D, 0x2803u, 0x812F),
          Call("glTexParameteri", kTexture2D, 0x2801u, m.MinFilter()),
          Call("glTexParameteri", kTexture2D, 0x2800u, m.MagFilter())};
}

// SetSize used to set no wrap modes, so a texture kept its name's last ones or GL_REPEAT.
TEST(BitmapFamily, SetSizeOfEveryMemberSpecifiesTheTextureClampedWithItsFilters) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    const Member m{entry};
    SCOPED_TRACE(m.Name());
    Made made(m);
    EXPECT_TRUE(made.bitmap->SetSize({100, 30}, 2));
    const unsigned int texture = made.bitmap->GetTexture();
    // The storage has the rounded size times the density, (128 * 2) x (32 * 2) = 256 x 64, so that
    // a later drawing pass or upload of 200 x 60 pixels fits inside it.
    const Calls expected = Calls{Call("glGetError"), Call("glBindTexture", kTexture2D, texture),
                                 Call("glTexImage2D", kTexture2D, 0, 0x1908, 256, 64, 0, 0x1908u, 0x1401u, kPointer)} +
                           SamplingOf(m) + Calls{Call("glGetError")};
    EXPECT_EQ(made.rig.TakeCalls(), expected);
  }
}

TEST(BitmapFamily, WriteOfEveryMemberUploadsClampsFiltersAndRebuildsMipmapsOnlyWithThem) {
  // Room for 200 x 60 pixels of four bytes each: 200 * 60 * 4 = 48000, the same as 100 * 30 * 4 *
  // 4, where the first 4 is the density squared.
  const std::vector<unsigned char> pixels(100 * 30 * 4 * 4);
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    const Member m{entry};
    SCOPED_TRACE(m.Name());
    Made made(m);
    made.bitmap->SetSize({100, 30}, 2);
    made.rig.TakeCalls();
    made.bitmap->Write(BitmapInfo{100, 30, 2, 2}, {pixels.data(), static_cast<unsigned int>(pixels.size())});
    const unsigned int texture = made.bitmap->GetTexture();
    // The upload replaces only the 200 x 60 pixels of the bitmap. The padding up to 256 x 64 keeps
    // whatever the texture held.
    Calls expected = {Call("glGetError"), Call("glBindTexture", kTexture2D, texture), Call("glPixelStorei", 0x0CF5u, 1),
                      Call("glTexSubImage2D", kTexture2D, 0, 0, 0, 200, 60, 0x1908u, 0x1401u, kPointer)};
    expected = expected + SamplingOf(m);
    // Comes after the upload, because the smaller levels are computed from the pixels of the base
    // level. Members without mipmaps must not make this call.
    if (m.Mipmap()) expected.push_back(Call("glGenerateMipmap", kTexture2D));
    expected = expected + Calls{Call("glFlushRender"), Call("glGetError")};
    EXPECT_EQ(made.rig.TakeCalls(), expected);
  }
}

/// The render buffer a first SetCurrent makes, its names from first on: framebuffer, colour, depth-stencil.
Calls NewRenderBufferCalls(unsigned int first, int width, int height) {
  const unsigned int colour = first + 1;
  const unsigned int depthStencil = first + 2;
  // The names follow the order of the glGen calls. One depth-stencil buffer is attached at two
  // points, so it takes two attach calls. At the end only the renderbuffer binding goes back to 0;
  // the framebuffer stays bound, which is why a first SetCurrent needs no further bind before
  // drawing.
  return {Call("glGetError"),
          Call("glGenFramebuffers", 1),
          Call("glGenRenderbuffers", 1),
          Call("glGenRenderbuffers", 1),
          Call("glBindFramebuffer", kFramebuffer, first),
          Call("glBindRenderbuffer", kRenderbuffer, colour),
          Call("glRenderbufferStorage", kRenderbuffer, 0x8058u, width, height),
          Call("glFramebufferRenderbuffer", kFramebuffer, 0x8CE0u, kRenderbuffer, colour),
          Call("glBindRenderbuffer", kRenderbuffer, depthStencil),
          Call("glRenderbufferStorage", kRenderbuffer, 0x88F0u, width, height),
          Call("glFramebufferRenderbuffer", kFramebuffer, 0x8D00u, kRenderbuffer, depthStencil),
          Call("glFramebufferRenderbuffer", kFramebuffer, 0x8D20u, kRenderbuffer, depthStencil),
          Call("glBindRenderbuffer", kRenderbuffer, 0u),
          Call("glGetError")};
}

/// ApplySetCurrent's step with the power-of-two size 128 × 32 at density 2, unclipped after SetSize.
const Calls kApplySetCurrent = {Call("glGetError"), Call("BottomLeftViewPort", 128, 32, 2),
                                Call("glScissor", 0, 0, 256, 64), Call("glGetError")};

TEST(BitmapFamily, DrawingPassOfEveryMemberGoesThroughARenderBufferOnlyWithFramebufferObjects) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    const Member m{entry};
    SCOPED_TRACE(m.Name());
    Made made(m);
    made.bitmap->SetSize({100, 30}, 2);
    const unsigned int texture = made.bitmap->GetTexture();
    const unsigned int own = made.rig.renderer.ownFramebuffer;
    // Read once the texture has its name, so it is the name the framebuffer of the first pass
    // gets. Without framebuffer objects the value goes unused and the bitmap holds 0.
    const unsigned int framebuffer = made.rig.recording.nextName;
    made.rig.TakeCalls();

    made.bitmap->SetCurrent();
    // The calls for the render buffer, when there are any, lie between the opening check of
    // SetCurrent and the one of ApplySetCurrent. A member without framebuffer objects goes
    // straight from one to the other.
    const Calls acquire = m.Framebuffer() ? NewRenderBufferCalls(framebuffer, 256, 64) : Calls{};
    const Calls setCurrent = Calls{Call("glGetError")} + acquire + kApplySetCurrent + Calls{Call("glGetError")};
    EXPECT_EQ(made.rig.TakeCalls(), setCurrent);
    EXPECT_EQ(HeldFramebufferOf(*made.bitmap), m.Framebuffer() ? framebuffer : 0u);
    EXPECT_EQ(made.rig.renderer.GetCurrent(), made.bitmap.Get());

    made.bitmap->Flush();
    Calls flush = {Call("glGetError")};
    // The way of the pixels: the texture is attached to the renderer's own framebuffer, the held
    // one is bound for reading and the own one for drawing. The renderer is flushed before the
    // blit, so drawing still pending is part of the copy.
    if (m.Framebuffer())
      flush = flush + Calls{Call("glBindFramebuffer", kFramebuffer, own),
                            Call("glFramebufferTexture2D", kFramebuffer, 0x8CE0u, kTexture2D, texture, 0),
                            Call("glBindFramebuffer", 0x8CA8u, framebuffer),
                            Call("glBindFramebuffer", 0x8CA9u, own),
                            Call("glFlushRender"),
                            Call("glBlitFramebuffer", 0, 0, 200, 60, 0, 0, 200, 60, 0x4000u, 0x2600u)};
    flush.push_back(Call("glBindTexture", kTexture2D, texture));
    // Must follow the blit, since the smaller levels are built from what was just copied into the
    // texture.
    if (m.Mipmap()) flush.push_back(Call("glGenerateMipmap", kTexture2D));
    flush = flush + Calls{Call("glFlushRender"), Call("glGetError")};
    EXPECT_EQ(made.rig.TakeCalls(), flush);
    EXPECT_EQ(HeldFramebufferOf(*made.bitmap), 0u);
    EXPECT_EQ(made.rig.renderer.GetCurrent(), nullptr);
    EXPECT_EQ(made.bitmap->GetClip(), (Rect<int>{0, 0, 32767, 32767}));
    for (const OpenGL::RenderBuffer& buffer : made.rig.renderer.renderBuffers) EXPECT_FALSE(buffer.inuse);
    EXPECT_EQ(made.rig.renderer.renderBuffers.GetSize(), m.Framebuffer() ? 1u : 0u);
    EXPECT_EQ(made.rig.lines.Of(Debug::kLogDeprecated),
              std::vector<std::string>(m.Framebuffer() ? 0 : 2, "Bitmap RB not supported"))
        << "one line from SetCurrent and one from Flush without framebuffer objects";
  }
}

TEST(BitmapFamily, AnErrorRaisedWhileTakingARenderBufferIsReportedUnderThatStepNotUnderSetCurrent) {
  // The checks of a first SetCurrent with framebuffer objects, in order: SetCurrent opens,
  // AquireRenderBuffer opens and closes, ApplySetCurrent opens and closes, SetCurrent closes.
  const struct {
    unsigned int position;
    const char* line;
  } cases[] = {
      {0, "SetCurrent GL_INVALID_OPERATION"},         {1, "AquireRenderBuffer GL_INVALID_OPERATION"},
      {2, "AquireRenderBuffer GL_INVALID_OPERATION"}, {3, "ApplySetCurrent GL_INVALID_OPERATION"},
      {4, "ApplySetCurrent GL_INVALID_OPERATION"},    {5, "SetCurrent GL_INVALID_OPERATION"},
  };
  // The values 2 and 3 serve as entry numbers too: the members with framebuffer objects and
  // without mipmaps, once without and once with the shader path.
  for (const unsigned char flags : {OpenGL::kFramebufferFlag, static_cast<unsigned char>(3)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line);
      Made made(Member{flags});
      made.bitmap->SetSize({100, 30}, 2);
      made.rig.TakeCalls();
      made.rig.lines.lines.clear();
      // Each check reads one value from the queue. Position 3 makes it 0, 0, 0, 0x0502, so the
      // first three checks see no error and the fourth, where ApplySetCurrent opens, reports it.
      // The queue is filled after SetSize, whose own checks would otherwise use it up.
      made.rig.recording.errors.assign(c.position, 0u);
      made.rig.recording.errors.push_back(0x0502);
      made.bitmap->SetCurrent();
      EXPECT_EQ(made.rig.lines.Of(Debug::kLogFailure), std::vector<std::string>{c.line});
      EXPECT_TRUE(made.rig.recording.errors.empty());
    }
  }
}

TEST(BitmapFamily, SetClipOfEveryMemberScissorsThePixelsUnflipped) {
  // The stored rectangle is the given one times the density, with a negative width or height
  // raised to 0 and the position left alone. {10, 5, -3, 4} at density 2 becomes {20, 10, 0, 8}.
  // The bitmap's edges do not limit it either: a y of 100 at density 3 is stored as 300, though
  // the bitmap has only 90 rows.
  const struct {
    int density;
    Rect<int> clip;
    Rect<int> stored;
  } cases[] = {
      {2, {10, 20, 30, 40}, {20, 40, 60, 80}},
      {1, {5, 5, -3, 10}, {5, 5, 0, 10}},
      // Negative edges pass through.
      {2, {-4, -2, 10, 10}, {-8, -4, 20, 20}},
      {2, {10, 5, -3, 4}, {20, 10, 0, 8}},
      {1, {-1, -1, 4, 4}, {-1, -1, 4, 4}},
      {3, {2, 100, 5, -1}, {6, 300, 15, 0}},
  };
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    SCOPED_TRACE(Member{entry}.Name());
    Made made(Member{entry});
    for (const auto& c : cases) {
      made.bitmap->SetSize({100, 30}, c.density);
      made.bitmap->SetCurrent();
      made.rig.TakeCalls();
      made.bitmap->SetClip(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
      EXPECT_EQ(made.bitmap->GetClip(), c.stored);
      EXPECT_EQ(made.rig.TakeCalls(),
                (Calls{Call("glGetError"), Call("glScissor", c.stored.x, c.stored.y, c.stored.width, c.stored.height),
                       Call("glGetError")}));
      // The stored rectangle is already in pixels. Multiplying by the density again would turn the
      // first case's x of 20 into 40.
      made.bitmap->SetCurrent();
      const Calls again = made.rig.TakeCalls();
      EXPECT_NE(std::find(again.begin(), again.end(),
                          Call("glScissor", c.stored.x, c.stored.y, c.stored.width, c.stored.height)),
                again.end())
          << "the next SetCurrent applies the stored rectangle as it is";
      made.bitmap->Flush();

      // A window canvas of the same size stores the same rectangle and flips it only for the GL.
      const Reference<OpenGL::Canvas, false> window(new (Heap{}) OpenGL::Canvas(made.rig.renderer, true));
      window->SetSize({100, 30}, c.density);
      made.rig.TakeCalls();
      window->SetClip(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
      EXPECT_EQ(window->GetClip(), c.stored);
      // A window counts its rows from the bottom for the GL, so y becomes the full height less the
      // lower edge of the clip. {5, 5, 0, 10} at density 1 gives 30 - (5 + 10) = 15. In the first
      // case it is 60 - (40 + 80) = -60, and the negative value is passed on as it is.
      const int flipped = c.density * 30 - (c.stored.y + c.stored.height);
      EXPECT_EQ(made.rig.TakeCalls(),
                (Calls{Call("glGetError"), Call("glScissor", c.stored.x, flipped, c.stored.width, c.stored.height),
                       Call("glGetError")}));
    }
  }
}

TEST(BitmapFamily, SetCurrentThatTakesNoRenderBufferReportsAtItsFourChecksInOrder) {
  // A member with framebuffer objects holds its render buffer already: its bind lies between the opening
  // checks of SetCurrent and ApplySetCurrent, where the others log their notice.
  const char* const labels[] = {"SetCurrent", "ApplySetCurrent", "ApplySetCurrent", "SetCurrent"};
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    const Member m{entry};
    for (unsigned int position = 0; position < std::size(labels); ++position) {
      SCOPED_TRACE(m.Name() + ", check " + std::to_string(position));
      Made made(m);
      // Lets members with framebuffer objects take their render buffer beforehand, so that the
      // call under test only binds it and every member has the same four checks. The log is
      // cleared and the errors queued after this.
      if (m.Framebuffer()) made.bitmap->SetCurrent();
      made.rig.lines.lines.clear();
      made.rig.recording.errors.assign(position, 0u);
      made.rig.recording.errors.push_back(0x0500);
      made.bitmap->SetCurrent();
      EXPECT_EQ(made.rig.lines.Of(Debug::kLogFailure),
                std::vector<std::string>{std::string(labels[position]) + " GL_INVALID_ENUM"});
      // Only the second SetCurrent counts here, as the log was cleared before it: one notice
      // without framebuffer objects, none with them.
      EXPECT_EQ(made.rig.lines.Of(Debug::kLogDeprecated),
                std::vector<std::string>(m.Framebuffer() ? 0 : 1, "Bitmap RB not supported"))
          << "the notice comes whatever the GL reports";
      EXPECT_EQ(made.rig.renderer.GetCurrent(), made.bitmap.Get());
      EXPECT_TRUE(made.rig.recording.errors.empty()) << "one read per check";
      made.bitmap->Flush();
    }
  }
}

/// Counts the lines handed to System::log without a heap call of its own, and keeps the last one's view.
struct NoticeCounter {
  static void Count(Key32, Debug::LogType type, CStringView text) noexcept {
    ++count;
    lastType = type;
    last = text;
  }
  static inline unsigned int count = 0;
  static inline Debug::LogType lastType = 0;
  // Only a view is kept, with no copy of the text, so reading it after the pass relies on the text
  // outliving the call that logged it.
  static inline CStringView last;
};

// The notice used to be built as a new string on every call of the pass.
TEST(BitmapFamily, TheNoticeOfAPassWithoutFramebufferObjectsIsAConstantTextAndMakesNoHeapCall) {
  // The four members whose bit 1 is clear, meaning those without framebuffer objects; the others
  // never log the notice.
  for (const unsigned int entry : {0u, 1u, 4u, 5u}) {
    SCOPED_TRACE(Member{entry}.Name());
    BitmapRig rig(Member{entry}.Flags(), 8192, true);
    const BitmapReference bitmap = rig.Make(true, Member{entry}.Mipmap());
    bitmap->SetSize({100, 30}, 2);
    const Debug::OutputRoutine saved = log.GetOutput();
    log.SetOutput(&NoticeCounter::Count);
    NoticeCounter::count = 0;
    // The recording stores a string for every call, and those would be counted as heap calls of
    // the pass. The silent functions take its place before the counter starts, and the recording
    // comes back only after it has stopped.
    const GLFunctions recording = gl;
    gl = SilentGL();
    Vantor::Testing::AudioThreadCounter counter;
    bitmap->SetCurrent();
    // Kept from the first notice and compared with the last one: equal text at the same address
    // means that no new string was built in between.
    const char* const first = NoticeCounter::last.GetData();
    bitmap->Flush();
    bitmap->SetCurrent();
    bitmap->Flush();
    counter.Stop();
    gl = recording;
    log.SetOutput(saved);
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(NoticeCounter::count, 4u) << "once per SetCurrent and once per Flush";
    EXPECT_EQ(NoticeCounter::lastType, Debug::kLogDeprecated);
    EXPECT_EQ(std::string(NoticeCounter::last.GetData(), NoticeCounter::last.GetSize()), "Bitmap RB not supported");
    EXPECT_EQ(NoticeCounter::last.GetSize(), 23u);
    // Reads one place past the view's 23 characters. That is valid only because the text is a
    // terminated constant; a view into a longer string would have another character there.
    EXPECT_EQ(NoticeCounter::last.GetData()[23], '\0') << "the console reads it as a terminated text";
    EXPECT_EQ(NoticeCounter::last.GetData(), first) << "one constant text";
  }
}

/// What a bitmap of the member calls through a script of every operation: sizing, upload, two drawing
/// passes (one given back by SetSize), clipping and its end.
Calls ScriptCalls(Member m) {
  BitmapRig rig(m.Flags());
  // The shader path's programs took names of their own.
  rig.recording.nextName = 100;
  // Made after the name counter was set, so the texture has the name 100 on every renderer and the
  // calls of two members can be compared argument by argument.
  BitmapReference bitmap = rig.Make(true, m.Mipmap());
  const std::vector<unsigned char> pixels(100 * 30 * 4 * 4);
  bitmap->SetSize({100, 30}, 2);
  bitmap->Write(BitmapInfo{100, 30, 2, 2}, {pixels.data(), static_cast<unsigned int>(pixels.size())});
  bitmap->SetCurrent();
  bitmap->SetClip(1, 2, 3, 4);
  bitmap->SetCurrent();
  bitmap->Flush();
  bitmap->SetCurrent();
  // Ends the second pass and frees its 256 x 64 entry. The new size needs only 64 x 64, so with
  // framebuffer objects the SetCurrent that follows takes the same entry again, and the bitmap
  // then ends while holding it.
  bitmap->SetSize({50, 50}, 1);
  bitmap->SetCurrent();
  bitmap = nullptr;
  return rig.TakeCalls();
}

TEST(BitmapFamily, MembersThatDifferOnlyInShaderMakeTheSameCalls) {
  // Steps by two, because entry and entry + 1 differ only in bit 0, the shader path.
  for (unsigned int entry = 0; entry < kMembers; entry += 2) {
    SCOPED_TRACE(Member{entry}.Name() + " and " + Member{entry + 1}.Name());
    const Calls withoutShader = ScriptCalls(Member{entry});
    // Two empty recordings would also be equal, so this makes sure the script recorded something
    // to compare.
    EXPECT_FALSE(withoutShader.empty());
    EXPECT_EQ(withoutShader, ScriptCalls(Member{entry + 1}));
  }
}

// The free list grows as every array does: (2 x (count + 1)) | 4 when it is full.
TEST(BitmapFamily, AnEndingBitmapAppendsItsNameToTheFreeListGrowingItOnlyWhenFull) {
  // With 1023 names there is room for exactly one more, so the capacity stays at 1024. With 1024
  // the list is full and grows to (2 * 1025) | 4, which is 2050 | 4 = 2054.
  const struct {
    unsigned int names;
    unsigned int capacity;
  } cases[] = {{1023, 1024}, {1024, 2054}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.names) + " free names");
    BitmapRig rig(OpenGL::kShaderFlag);
    BitmapReference bitmap = rig.Make(true, false);
    const unsigned int name = bitmap->GetTexture();
    Array<unsigned int>& free = rig.renderer.textureNames.freeNames;
    ASSERT_EQ(free.GetCapacity(), 1024u) << "room the renderer reserves";
    for (unsigned int i = 0; i < c.names; ++i) free.Append(5000 + i);
    bitmap = nullptr;
    EXPECT_EQ(free.GetSize(), c.names + 1);
    EXPECT_EQ(free.GetCapacity(), c.capacity);
    EXPECT_EQ(free.GetLast(), name);
    // Looks at the last name from before the bitmap's end, which shows that growing the list
    // carried its content over.
    EXPECT_EQ(free[c.names - 1], 5000 + c.names - 1) << "the names before it kept";
  }
}

TEST(BitmapFamily, TenThousandBitmapsMadeAndEndedInTurnGenerateOneTextureName) {
  BitmapRig rig(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  // The reference lives for one turn of the loop, so each bitmap ends and returns its name before
  // the next is made. One name is enough for all of them, whether they have alpha or not.
  for (unsigned int cycle = 0; cycle < 10000; ++cycle) const BitmapReference made = rig.Make(cycle % 2 == 0, false);
  const Calls calls = rig.TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("glGenTextures", 1)), 1);
  EXPECT_EQ(rig.renderer.textureNames.freeNames.GetSize(), 1u);
}

TEST(BitmapFamily, EndingAnotherBitmapLeavesTheCurrentCanvasAlone) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    SCOPED_TRACE(Member{entry}.Name());
    Made made(Member{entry});
    BitmapReference other = made.rig.Make(false, Member{entry}.Mipmap());
    made.bitmap->SetCurrent();
    // This bitmap is not the current one, so its end may not reset the current canvas. Clearing it
    // without a comparison would stop the pass of the other bitmap.
    other = nullptr;
    EXPECT_EQ(made.rig.renderer.GetCurrent(), made.bitmap.Get());
    made.bitmap = nullptr;
    EXPECT_EQ(made.rig.renderer.GetCurrent(), nullptr);
  }
}

TEST(BitmapFamily, TheEndOfEveryMemberChecksErrorsAndGivesBackAHeldRenderBuffer) {
  for (unsigned int entry = 0; entry < kMembers; ++entry) {
    const Member m{entry};
    SCOPED_TRACE(m.Name());
    Made made(m);
    made.bitmap->SetSize({16, 16}, 1);
    made.bitmap->SetCurrent();
    made.rig.TakeCalls();
    made.bitmap = nullptr;
    // Just the pair of checks. Giving back a render buffer only clears the inuse flag of its
    // entry, and the drawing of the unfinished pass is not copied into the texture.
    EXPECT_EQ(made.rig.TakeCalls(), (Calls{Call("glGetError"), Call("glGetError")}));
    // A bitmap that ended between SetCurrent and Flush used to keep its render buffer lent for good.
    for (const OpenGL::RenderBuffer& buffer : made.rig.renderer.renderBuffers) EXPECT_FALSE(buffer.inuse);
  }
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
