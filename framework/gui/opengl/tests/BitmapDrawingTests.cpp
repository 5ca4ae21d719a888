/*
 * Runs drawing passes on bitmaps against a recorded GL and checks both the calls made and the
 * state of the renderer's renderBuffers list. A pass begins with SetCurrent, which takes a free
 * entry of that list or appends one and marks it inuse. It ends with Flush, with SetSize or with
 * the bitmap's own end, each of which frees the entry for a later pass, while Flush alone copies
 * the drawing into the texture. Because the recording gathers everything since the last TakeCalls,
 * a test empties it right before the step whose calls it compares.
 */
#include "framework/gui/opengl/Bitmap.h"

#include "framework/gui/opengl/tests/BitmapRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Drawing into bitmaps through the renderer's pool of render buffers, on a recorded GL with framebuffer
// objects.

namespace Vantor::System::Common::Testing {
namespace {

// Compares the whole recorded text, so a call matches only when its name and every argument agree.
bool Contains(const Calls& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Counts by prefix, as rfind from position 0 can match only at the start of the text. "glGen"
// therefore covers glGenFramebuffers and glGenRenderbuffers alike, which is how tests show that no
// new name was made.
long Count(const Calls& calls, const char* name) {
  return std::count_if(calls.begin(), calls.end(),
                       [name](const std::string& call) { return call.rfind(name, 0) == 0; });
}

// Keeps the order of the list, so a comparison with the result also proves that new entries go to
// the end and that existing ones neither move nor change size.
std::vector<std::pair<unsigned int, unsigned int>> PoolSizes(const OpenGL& renderer) {
  std::vector<std::pair<unsigned int, unsigned int>> sizes;
  for (const OpenGL::RenderBuffer& entry : renderer.renderBuffers) sizes.emplace_back(entry.width, entry.height);
  return sizes;
}

/// A bitmap of the size at the density.
BitmapReference Sized(BitmapRig& rig, const Size<int>& size, int density) {
  BitmapReference bitmap = rig.Make(true, false);
  bitmap->SetSize(size, density);
  return bitmap;
}

TEST(BitmapDrawing, RenderBuffersAreMadeByNeedAndTakenFirstFit) {
  // With the third argument true the recording shows glViewport in pixels. Rigs built without it
  // record BottomLeftViewPort with the unscaled size and the density instead.
  BitmapRig rig(OpenGL::kFramebufferFlag, 8192, true);
  // Each side is rounded up to a power of two and then multiplied by the density: 100 x 30 becomes
  // 128 x 32, and at density 2 the need is 256 x 64.
  const BitmapReference wide = Sized(rig, {100, 30}, 2);
  rig.TakeCalls();
  wide->SetCurrent();
  Calls calls = rig.TakeCalls();
  EXPECT_TRUE(Contains(calls, Call("glRenderbufferStorage", 0x8D41u, 0x8058u, 256, 64)));
  EXPECT_TRUE(Contains(calls, Call("glViewport", 0, 0, 256, 64)));
  wide->Flush();
  calls = rig.TakeCalls();
  // The copy covers only the bitmap's own pixels, 100 * 2 by 30 * 2, and not the padding up to 256
  // x 64.
  EXPECT_TRUE(Contains(calls, Call("glBlitFramebuffer", 0, 0, 200, 60, 0, 0, 200, 60, 0x4000u, 0x2600u)));
  EXPECT_EQ(PoolSizes(rig.renderer), (std::vector<std::pair<unsigned int, unsigned int>>{{256, 64}}));

  // 60 x 60 rounds up to 64 x 64 and needs 128 x 128 at density 2. The free entry is wide enough
  // but only 64 high, and since both sides must fit, a second entry is appended.
  const BitmapReference square = Sized(rig, {60, 60}, 2);
  square->SetCurrent();
  square->Flush();
  EXPECT_EQ(PoolSizes(rig.renderer), (std::vector<std::pair<unsigned int, unsigned int>>{{256, 64}, {128, 128}}))
      << "the free 256 x 64 entry is too short";

  // The need is 32 * 2 = 64 on each side, which both free entries can hold, so only their order in
  // the list decides.
  const BitmapReference small = Sized(rig, {20, 20}, 2);
  rig.TakeCalls();
  small->SetCurrent();
  calls = rig.TakeCalls();
  EXPECT_EQ(Count(calls, "glGen"), 0);
  EXPECT_EQ(HeldFramebufferOf(*small), rig.renderer.renderBuffers[0].framebuffer)
      << "the first entry that fits, though the second fits closer";
  EXPECT_TRUE(rig.renderer.renderBuffers[0].inuse);
  EXPECT_FALSE(rig.renderer.renderBuffers[1].inuse);
  small->Flush();
}

/// An entry of the list before the request: its size and whether a bitmap holds it.
struct Entry {
  unsigned int width;
  unsigned int height;
  bool inuse;
};

TEST(BitmapDrawing, TheListServesTheFirstFreeEntryThatFitsOrAppendsOneOfExactlyTheNeed) {
  constexpr int kUnsized = 0;
  // Needs worth tracing: {8, 8} at density 25 needs 200 x 200, which both listed entries hold, so
  // the first wins although the second is closer. {1 << 30, 3} at density 4 gives 2^32 by 16, and
  // the width is cut to 16384 instead of wrapping to 0. {10, 10} at density -1 gives -16 on each
  // side, a huge number once unsigned, so it ends at the same limit.
  const struct {
    const char* name;
    std::vector<Entry> list;
    /// The bitmap's size and density; a density of kUnsized leaves it as made.
    Size<int> size;
    int density;
    /// The entry taken, or the size of the entry appended.
    int taken;
    // Compared only when taken is -1, which stands for an appended entry. In the other cases taken
    // is an index into the list and this stays empty.
    std::pair<unsigned int, unsigned int> appended;
  } cases[] = {
      {"an empty list", {}, {100, 50}, 2, -1, {256, 128}},
      {"first fit, not best fit", {{512, 512, false}, {256, 256, false}}, {8, 8}, 25, 0, {}},
      {"each axis on its own", {{1024, 64, false}}, {128, 128}, 1, -1, {128, 128}},
      {"entries in use are skipped", {{512, 512, true}, {64, 64, false}}, {64, 64}, 1, 1, {}},
      {"a larger entry keeps its size", {{256, 128, false}}, {128, 128}, 1, 0, {}},
      {"a tall entry serves no wide need", {{256, 512, false}}, {512, 256}, 1, -1, {512, 256}},
      {"all in use", {{512, 512, true}, {512, 512, true}}, {64, 64}, 1, -1, {64, 64}},
      {"before any SetSize the need is 1 x 1", {}, {}, kUnsized, -1, {1, 1}},
      // Read as unsigned, a negative need is beyond the limit.
      {"a negative need", {}, {10, 10}, -1, -1, {16384, 16384}},
      {"a need past 32 bits", {}, {1 << 30, 3}, 4, -1, {16384, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapRig rig(OpenGL::kFramebufferFlag);
    // Every entry gets three names of its own, 100 to 102 for the first and 103 to 105 for the
    // second, so the framebuffer a bitmap holds tells which entry it took.
    for (unsigned int i = 0; i < c.list.size(); ++i)
      rig.renderer.renderBuffers.Append(
          {c.list[i].width, c.list[i].height, 100 + 3 * i, 101 + 3 * i, 102 + 3 * i, c.list[i].inuse});
    BitmapReference bitmap = rig.Make(true, false);
    if (c.density != kUnsized) bitmap->SetSize(c.size, c.density);
    // Read after the bitmap has its texture name and before SetCurrent, so this is the name an
    // appended entry's framebuffer will get.
    const unsigned int next = rig.recording.nextName;
    rig.TakeCalls();
    bitmap->SetCurrent();
    const Calls calls = rig.TakeCalls();
    EXPECT_EQ(Count(calls, "glClear"), 0) << "nothing is cleared";
    Array<OpenGL::RenderBuffer>& list = rig.renderer.renderBuffers;
    if (c.taken >= 0) {
      ASSERT_EQ(list.GetSize(), c.list.size());
      const unsigned int framebuffer = list[static_cast<unsigned int>(c.taken)].framebuffer;
      EXPECT_EQ(HeldFramebufferOf(*bitmap), framebuffer);
      EXPECT_TRUE(list[static_cast<unsigned int>(c.taken)].inuse);
      // Guards the range of four calls copied below, which would run past the end of a shorter
      // list.
      ASSERT_GE(calls.size(), 4u);
      // The first glGetError is the opening check of SetCurrent itself; the next two enclose the
      // bind of the entry taken.
      EXPECT_EQ((Calls(calls.begin(), calls.begin() + 4)),
                (Calls{Call("glGetError"), Call("glGetError"), Call("glBindFramebuffer", kFramebuffer, framebuffer),
                       Call("glGetError")}))
          << "the taken entry is bound inside its own check";
    } else {
      ASSERT_EQ(list.GetSize(), c.list.size() + 1);
      const OpenGL::RenderBuffer& made = list.GetLast();
      EXPECT_EQ(std::make_pair(made.width, made.height), c.appended);
      EXPECT_TRUE(made.inuse);
      EXPECT_EQ(made.framebuffer, next);
      EXPECT_EQ(HeldFramebufferOf(*bitmap), next);
      EXPECT_EQ(Count(calls, "glGenFramebuffers"), 1);
      // Two checks each for SetCurrent, for taking the render buffer and for ApplySetCurrent. A
      // check after every single call of the new entry would raise this number.
      EXPECT_EQ(Count(calls, "glGetError"), 6) << "the eleven calls of the new entry are checked as one";
    }
    // Taking or appending must leave the inuse flag of all other entries as it was. When an entry
    // was appended, taken is -1 and equals no index, so the whole earlier list is compared.
    for (unsigned int i = 0; i < c.list.size(); ++i)
      if (static_cast<int>(i) != c.taken) {
        EXPECT_EQ(list[i].inuse, c.list[i].inuse) << "entry " << i;
      }
    bitmap->Flush();
  }
}

// With two entries of 64 x 64 the size cannot tell whose is whose. Freeing by size would release
// the first entry while its bitmap is still drawing into it, and a third bitmap could then take
// it.
TEST(BitmapDrawing, FlushFreesOnlyTheEntryOfItsOwnNameAmongEntriesOfOneSize) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference first = Sized(rig, {64, 64}, 1);
  const BitmapReference second = Sized(rig, {64, 64}, 1);
  first->SetCurrent();
  second->SetCurrent();
  ASSERT_EQ(PoolSizes(rig.renderer), (std::vector<std::pair<unsigned int, unsigned int>>{{64, 64}, {64, 64}}));
  second->Flush();
  EXPECT_TRUE(rig.renderer.renderBuffers[0].inuse);
  EXPECT_FALSE(rig.renderer.renderBuffers[1].inuse);
  first->Flush();
  EXPECT_FALSE(rig.renderer.renderBuffers[0].inuse);
}

/// The calls made before each line reached System::log.
struct CallsAtLog {
  // The log takes the routine by address, so it is static and its lines outlive a test; they have
  // to be cleared before the routine is installed. It also needs a current RecordingGL, whose call
  // count it stores with a copy of the text.
  static void Hook(Key32, Debug::LogType, CStringView text) {
    lines.emplace_back(std::string(text.GetData(), text.GetSize()), RecordingGL::current->calls.size());
  }
  static inline std::vector<std::pair<std::string, std::size_t>> lines;
};

TEST(BitmapDrawing, AnErrorLeftBeforeSetCurrentIsReportedUnderItBeforeAnyFramebufferCall) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Sized(rig, {100, 30}, 2);
  rig.TakeCalls();
  // Queued after the bitmap is made and sized, because the checks of those steps would otherwise
  // read the error first.
  rig.recording.errors = {0x0500};
  const Debug::OutputRoutine saved = log.GetOutput();
  CallsAtLog::lines.clear();
  log.SetOutput(&CallsAtLog::Hook);
  bitmap->SetCurrent();
  // Put back before anything else can log, so that Flush below and later tests no longer write
  // into CallsAtLog.
  log.SetOutput(saved);
  const Calls calls = rig.TakeCalls();
  ASSERT_EQ(CallsAtLog::lines.size(), 1u);
  EXPECT_EQ(CallsAtLog::lines[0].first, "SetCurrent GL_INVALID_ENUM");
  EXPECT_EQ(CallsAtLog::lines[0].second, 1u) << "only the opening check had run";
  EXPECT_EQ(Count(Calls(calls.begin(), calls.begin() + 2), "glGenFramebuffers"), 0);
  bitmap->Flush();
}

TEST(BitmapDrawing, BitmapsOfOneSizeFlushedInTurnShareOneRenderBuffer) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  // 100 x 30 and 120 x 17 both round up to 128 x 32, so the entry freed by the first bitmap fits
  // the second exactly.
  const BitmapReference first = Sized(rig, {100, 30}, 1);
  const BitmapReference second = Sized(rig, {120, 17}, 1);
  first->SetCurrent();
  first->Flush();
  second->SetCurrent();
  EXPECT_EQ(rig.renderer.renderBuffers.GetSize(), 1u);
  EXPECT_EQ(HeldFramebufferOf(*second), rig.renderer.renderBuffers[0].framebuffer);
  second->Flush();
}

TEST(BitmapDrawing, SetCurrentTwiceBorrowsOnceAndOnlyBindsAgain) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Sized(rig, {100, 30}, 2);
  bitmap->SetCurrent();
  const unsigned int framebuffer = HeldFramebufferOf(*bitmap);
  rig.TakeCalls();
  bitmap->SetCurrent();
  // Four checks instead of the six of a first call: the pair around taking a render buffer is
  // missing, and the held framebuffer is bound directly after the opening check.
  EXPECT_EQ(rig.TakeCalls(), (Calls{Call("glGetError"), Call("glBindFramebuffer", kFramebuffer, framebuffer),
                                    Call("glGetError"), Call("BottomLeftViewPort", 128, 32, 2),
                                    Call("glScissor", 0, 0, 256, 64), Call("glGetError"), Call("glGetError")}));
  EXPECT_EQ(rig.renderer.renderBuffers.GetSize(), 1u);
  bitmap->Flush();
}

TEST(BitmapDrawing, APassInsideAnotherUsesARenderBufferOfItsOwnAndEachCopiesFromItsOwn) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference outer = Sized(rig, {64, 64}, 1);
  const BitmapReference inner = Sized(rig, {64, 64}, 1);
  outer->SetCurrent();
  const unsigned int outerBuffer = HeldFramebufferOf(*outer);
  // The outer bitmap still holds its 64 x 64 entry, so the equal need of the inner one has to be
  // met by a second entry.
  inner->SetCurrent();
  const unsigned int innerBuffer = HeldFramebufferOf(*inner);
  EXPECT_NE(innerBuffer, outerBuffer);
  rig.TakeCalls();
  inner->Flush();
  EXPECT_TRUE(Contains(rig.TakeCalls(), Call("glBindFramebuffer", kReadFramebuffer, innerBuffer)));
  // Flush of the inner bitmap leaves no canvas current, so the outer one must be made current
  // again before it can go on drawing. It kept its entry, hence the rebind without any new name.
  outer->SetCurrent();
  Calls calls = rig.TakeCalls();
  EXPECT_EQ(Count(calls, "glGen"), 0);
  EXPECT_TRUE(Contains(calls, Call("glBindFramebuffer", kFramebuffer, outerBuffer))) << "its earlier drawing is there";
  outer->Flush();
  EXPECT_TRUE(Contains(rig.TakeCalls(), Call("glBindFramebuffer", kReadFramebuffer, outerBuffer)));
  EXPECT_EQ(rig.renderer.renderBuffers.GetSize(), 2u);
  for (const OpenGL::RenderBuffer& entry : rig.renderer.renderBuffers) EXPECT_FALSE(entry.inuse);
}

TEST(BitmapDrawing, AfterFlushTheNextSetCurrentIsUnclipped) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Sized(rig, {100, 30}, 2);
  bitmap->SetCurrent();
  bitmap->SetClip(1, 2, 3, 4);
  bitmap->Flush();
  rig.TakeCalls();
  bitmap->SetCurrent();
  // Flush resets the clip to the open rectangle, which reaches the GL as it is, without a factor
  // of 2 for the density. Had the clip survived, {1, 2, 3, 4} would appear here as 2, 4, 6, 8.
  EXPECT_TRUE(Contains(rig.TakeCalls(), Call("glScissor", 0, 0, 32767, 32767)));
  bitmap->Flush();
}

TEST(BitmapDrawing, FlushOfABitmapWhileAnotherIsCurrentLeavesNoneCurrent) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference drawn = Sized(rig, {8, 8}, 1);
  const BitmapReference other = Sized(rig, {8, 8}, 1);
  other->SetCurrent();
  // Flush clears the current canvas whichever bitmap that is, even though this one never began a
  // pass. Code that flushes one bitmap in the middle of another's pass must call SetCurrent on the
  // other again.
  drawn->Flush();
  EXPECT_EQ(rig.renderer.GetCurrent(), nullptr);
  other->Flush();
}

// Flush without a render buffer used to bind framebuffer 0 for reading and copy the window's pixels into
// the texture.
TEST(BitmapDrawing, FlushHoldingNoRenderBufferCopiesNothing) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  const BitmapReference never = Sized(rig, {100, 30}, 2);
  const BitmapReference resized = Sized(rig, {100, 30}, 2);
  resized->SetCurrent();
  rig.TakeCalls();
  // Resizing in the middle of a pass drops the drawing: the entry is freed and nothing is copied,
  // so the later Flush finds no render buffer to read from.
  resized->SetSize({50, 50}, 1);
  Calls calls = rig.TakeCalls();
  EXPECT_EQ(Count(calls, "glBindFramebuffer"), 0) << "giving the render buffer back makes no framebuffer call";
  EXPECT_EQ(HeldFramebufferOf(*resized), 0u);
  EXPECT_FALSE(rig.renderer.renderBuffers[0].inuse);
  for (const BitmapReference* bitmap : {&never, &resized}) {
    (*bitmap)->Flush();
    // Flush still binds the bitmap's texture and flushes the renderer; only the framebuffer steps
    // and the blit fall away.
    EXPECT_EQ(rig.TakeCalls(), (Calls{Call("glGetError"), Call("glBindTexture", kTexture2D, (*bitmap)->GetTexture()),
                                      Call("glFlushRender"), Call("glGetError")}));
  }
}

// The blit used to span the size times the density, past the edge of a render buffer that stops at 16384.
TEST(BitmapDrawing, RenderBuffersStopAt16384AndTheCopyAtTheirEdge) {
  // The storage comes from the rounded size and the copy from the real one, each cut at 16384. At
  // density 200, 100 x 30 needs 128 * 200 = 25600 by 32 * 200 = 6400, stored as 16384 x 6400. Its
  // own pixels are 20000 x 6000, so 16384 x 6000 are copied. The last case lies exactly on the
  // limit and stays whole.
  const struct {
    Size<int> size;
    int density;
    unsigned int width;
    unsigned int height;
    int copiedWidth;
    int copiedHeight;
  } cases[] = {
      {{20000, 10}, 1, 16384, 16, 16384, 10},
      {{100, 30}, 200, 16384, 6400, 16384, 6000},
      {{16384, 16384}, 1, 16384, 16384, 16384, 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + " at density " +
                 std::to_string(c.density));
    BitmapRig rig(OpenGL::kFramebufferFlag, 65536);
    const BitmapReference bitmap = Sized(rig, c.size, c.density);
    bitmap->SetCurrent();
    EXPECT_EQ(PoolSizes(rig.renderer), (std::vector<std::pair<unsigned int, unsigned int>>{{c.width, c.height}}));
    rig.TakeCalls();
    bitmap->Flush();
    EXPECT_TRUE(Contains(rig.TakeCalls(), Call("glBlitFramebuffer", 0, 0, c.copiedWidth, c.copiedHeight, 0, 0,
                                               c.copiedWidth, c.copiedHeight, 0x4000u, 0x2600u)));
  }
}

TEST(BitmapDrawing, ARenderBufferStopsAt16384PixelsWhileTheViewportSpansTheWholeTexture) {
  BitmapRig rig(OpenGL::kFramebufferFlag, 65536, true);
  const BitmapReference bitmap = Sized(rig, {16384, 16384}, 2);
  rig.TakeCalls();
  bitmap->SetCurrent();
  const Calls calls = rig.TakeCalls();
  EXPECT_TRUE(Contains(calls, Call("glRenderbufferStorage", 0x8D41u, 0x8058u, 16384, 16384)));
  // The viewport keeps the full 16384 * 2 = 32768 pixels while the storage above stops at half of
  // that, so the scale of the drawing does not change and what lies beyond the edge is cut off.
  EXPECT_TRUE(Contains(calls, Call("glViewport", 0, 0, 32768, 32768)));
  bitmap->Flush();
}

TEST(BitmapDrawing, ARenderBufferOfABitmapThatEndedMidPassGoesToTheNext) {
  BitmapRig rig(OpenGL::kFramebufferFlag);
  BitmapReference ended = Sized(rig, {32, 32}, 1);
  ended->SetCurrent();
  const unsigned int framebuffer = HeldFramebufferOf(*ended);
  // Drops the last reference between SetCurrent and Flush, so the bitmap's end has to free the
  // entry. Otherwise the next bitmap of this size would append another one.
  ended = nullptr;
  const BitmapReference next = Sized(rig, {32, 32}, 1);
  rig.TakeCalls();
  next->SetCurrent();
  EXPECT_EQ(Count(rig.TakeCalls(), "glGen"), 0);
  EXPECT_EQ(HeldFramebufferOf(*next), framebuffer);
  next->Flush();
}

TEST(BitmapDrawing, AThousandMixedPassesLeaveThePoolNoLargerThanTheDistinctNeeds) {
  const Size<int> sizes[] = {{100, 30}, {60, 60}, {20, 20}, {300, 7}, {1, 1}, {128, 128}, {129, 64}};
  BitmapRig rig(OpenGL::kFramebufferFlag);
  std::vector<BitmapReference> bitmaps;
  for (unsigned int i = 0; i < 3; ++i) bitmaps.push_back(rig.Make(true, i == 2));
  std::set<std::pair<unsigned int, unsigned int>> needs;
  // A fixed seed and wrapping unsigned arithmetic give the same sequence of sizes and densities in
  // every run, so a failure can be repeated.
  unsigned int state = 12345;
  for (unsigned int pass = 0; pass < 1000; ++pass) {
    state = state * 1103515245u + 12345u;
    const Size<int>& size = sizes[(state >> 16) % std::size(sizes)];
    const int density = 1 + static_cast<int>((state >> 8) & 1);
    OpenGL::AbstractBitmap& bitmap = *bitmaps[pass % bitmaps.size()];
    bitmap.SetSize(size, density);
    // Different inputs can share a need, which the set counts once: {60, 60} at density 2 and
    // {128, 128} at density 1 both come to 128 x 128.
    needs.emplace(bitmap.GetTextureSize().width * density, bitmap.GetTextureSize().height * density);
    bitmap.SetCurrent();
    rig.renderer.Clear(Colour{0, 0, 0, 0});
    // Every seventh pass ends in SetSize, which gives the render buffer back too.
    if (pass % 7 == 0)
      bitmap.SetSize(size, density);
    else
      bitmap.Flush();
  }
  // Only one pass is open at a time, so every entry is free when the next need arrives and one is
  // appended only if none fits. No need can thus be appended twice, and larger entries serving
  // smaller needs may keep the list shorter still.
  EXPECT_LE(rig.renderer.renderBuffers.GetSize(), needs.size());
  for (const OpenGL::RenderBuffer& entry : rig.renderer.renderBuffers) {
    EXPECT_EQ(needs.count({entry.width, entry.height}), 1u) << "each entry was made for one need";
    EXPECT_FALSE(entry.inuse);
  }
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
