/*
 * Checks what scripts can do with bitmaps, images and float blocks, both by the lines they print
 * and by the native objects they leave behind. SetUp makes one bitmap and binds natives: scripts
 * fetch the bitmap with GiveBitmap and return objects through the Hand functions, which store them
 * in namespace-level references for the test body to inspect. Those references outlive a single
 * test, so TearDown has to clear them. The density and retrieval tests need no script and call the
 * bound C++ functions directly.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/render/Image.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/BitmapRenderer.h"
#include "framework/gui/render/tests/MemoryBitmap.h"
#include "framework/script/bindings/GUIDataVM.h"

// Bitmaps, the images cut from them and float blocks as scripts use them.

namespace Vantor::GLXVM::Testing {
namespace {

using Block = ObjectOf<Array<float>>;

/// What the natives below hand to scripts and what scripts hand back.
Reference<GLX::Testing::MemoryBitmap, false> gBitmap;
// Null until a script calls HandImage and null again after TearDown, so a test asserts it is set
// before dereferencing it. The references below follow the same rule.
Reference<GLX::Detail::Image, false> gImage;
Reference<System::Canvas, false> gRetrieved;
Reference<Block, false> gBlock;
Reference<VM::DynamicArray<float>, false> gFloats;

Reference<System::Canvas> GiveBitmap() { return Reference<System::Canvas>(gBitmap.Get()); }
void HandImage(GLX::Detail::Image& image) { gImage = &image; }
void HandBitmap(System::Canvas& bitmap) { gRetrieved = &bitmap; }
void HandBlock(Block& block) { gBlock = &block; }
void HandFloats(VM::DynamicArray<float>& floats) { gFloats = &floats; }

/// 1 when the function of name in scope carries the method flag, 0 when it
/// does not, -1 when there is none.
int MethodFlagOf(const VM::Detail::Bindings& registry, Key32 scope, const char* name) {
  // The key combines scope and name, so a function of the same name in another scope does not
  // match. The first match decides.
  for (const auto& entry : registry.GetExternalFunctionTable())
    if (entry.key == VM::Detail::MakeSymbolKey(scope, Key32(name))) return entry.value.IsMethod() ? 1 : 0;
  return -1;
}

class GUIDataScriptTest : public GLXScriptTest {
 protected:
  void SetUp() override {
    GLXScriptTest::SetUp();
    gBitmap = new (Heap{}) GLX::Testing::MemoryBitmap(true, false);
    // The script case that calls GetSize on this bitmap expects 24 and 10, so the second argument
    // must not scale the size scripts see.
    gBitmap->SetSize({24, 10}, 2);
    VM::Detail::Bindings& registry = harness->GetEnvironment();
    VM::Bind<&GiveBitmap>(registry, VM::kGlobal, "GiveBitmap");
    VM::Bind<&HandImage>(registry, VM::kGlobal, "HandImage");
    VM::Bind<&HandBitmap>(registry, VM::kGlobal, "HandBitmap");
    VM::Bind<&HandBlock>(registry, VM::kGlobal, "HandBlock");
    VM::Bind<&HandFloats>(registry, VM::kGlobal, "HandFloats");
  }
  void TearDown() override {
    // The objects scripts handed over are dropped before the base fixture goes down. The bitmap
    // goes last, because images made by a script hold a reference to it.
    gImage = nullptr;
    gRetrieved = nullptr;
    gBlock = nullptr;
    gFloats = nullptr;
    GLXScriptTest::TearDown();
    gBitmap = nullptr;
  }
};

// The block count wraps modulo 65536: 70000 - 65536 = 4464, so 4463 is the last index, 65536
// itself gives 0 and -1 gives 65535. In the sharing case a and c see each other's writes until
// a.Push gives a its own four floats. The copy keeps the 2.5 already written to a[1], while a[0] =
// 7f no longer reaches c, whose first float stays 0 and whose size stays 3.
const PrintCase kPrintCases[] = {
    {"a Block holds the low 16 bits of its count in zeros",
     "Array@Float32 a; GLX::SetData(a, new GLX::Block(3, 0ub)); Print(a.GetSize()); Print(a[2]);\n"
     "GLX::SetData(a, new GLX::Block(65536, 1ub)); Print(a.GetSize());\n"
     "GLX::SetData(a, new GLX::Block(70000, 0ub)); Print(a.GetSize()); Print(a[4463]);\n"
     "GLX::SetData(a, new GLX::Block(-1, 0ub)); Print(a.GetSize());",
     {"3", "0.00", "0", "4464", "0.00", "65535"}},
    {"arrays showing one block share its floats until one grows",
     "GLX::Block b = new GLX::Block(3, 0ub); Array@Float32 a; GLX::SetData(a, b); Array@Float32 c;\n"
     "GLX::SetData(c, b); a[1] = 2.5f; Print(c[1]); c[2] = 4f; Print(a[2]);\n"
     "a.Push(9f); a[0] = 7f; Print(a.GetSize()); Print(c[0]); Print(c.GetSize()); Print(a[1]);",
     {"2.50", "4.00", "4", "0.00", "3", "2.50"}},
    {"an empty block leaves the array empty; appending then makes new storage",
     "Array@Float32 a; a.Push(1f); a.Push(2f); GLX::SetData(a, new GLX::Block(0, 0ub)); Print(a.GetSize());\n"
     "a.Push(5f); Print(a.GetSize()); Print(a[0]);",
     {"0", "1", "5.00"}},
    {"GetSize gives the bitmap's pixel size; an image is sized as its rect and its size is its own",
     "GLX::Bitmap b = GiveBitmap(); GLX::Size s = b.GetSize(); Print(s.w); Print(s.h);\n"
     "GLX::Image i = new GLX::Image(b, R(1f, 2f, 6f, 4f)); Print(i.size.w); Print(i.size.h);\n"
     "i.size.w = 9f; Print(i.size.w);",
     {"24.00", "10.00", "6.00", "4.00", "9.00"}},
};

class GUIDataPrintCases : public GUIDataScriptTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(GUIDataPrintCases, PrintsAsExpected) {
  const PrintCase& test = GetParam();
  EXPECT_EQ(RunWithPrelude(test.script), test.printed) << test.what;
}

INSTANTIATE_TEST_SUITE_P(Scripts, GUIDataPrintCases, ::testing::ValuesIn(kPrintCases), CaseName());

// The argument is signed and the result unsigned, so -5 has to end at 1 instead of wrapping to a
// huge density.
TEST(GUIDataDensity, ADensityIsClampedToOneThroughEight) {
  const struct {
    int asked;
    unsigned int used;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {3, 3}, {8, 8}, {9, 8}, {20, 8}};
  for (const auto& test : cases) EXPECT_EQ(ClampDensity(test.asked), test.used) << test.asked;
}

TEST(GUIDataBitmaps, RetrievalClampsTheDensityAndAntialiasesForAnyNonZeroByte) {
  GLX::Testing::BitmapDesktop<> world;
  // Both names lead to the same 8 x 8 picture, so any difference between the two bitmaps comes
  // from the arguments alone.
  const std::string png = GLX::Testing::AsString(
      GLX::Detail::EncodePNG({8, 8, 2, 1}, GLX::Testing::Bytes(GLX::Testing::Pattern(8 * 8 * 4)), true));
  world.files->files = {{L"low.png", png}, {L"high.png", png}};
  const Reference<System::Canvas> low = RetrieveBitmap(VM::String(WStringView(L"low.png")), 0, 7);
  const Reference<System::Canvas> high = RetrieveBitmap(VM::String(WStringView(L"high.png")), 20, 0);
  // The renderer lists bitmaps in the order they were retrieved: index 0 is low.png, asked for
  // with density 0 and byte 7, and index 1 is high.png, with density 20 and byte 0.
  ASSERT_EQ(world.renderer->bitmaps.size(), 2u);
  EXPECT_EQ(low->GetPixelDensity(), 1);
  EXPECT_TRUE(world.renderer->bitmaps[0]->mipmap);
  EXPECT_EQ(high->GetPixelDensity(), 8);
  EXPECT_FALSE(world.renderer->bitmaps[1]->mipmap);
  EXPECT_EQ(GetSize(*low), (GLX::Size{8, 8}));
}

TEST_F(GUIDataScriptTest, AnImageStretchesTheWholeBitmapIntoItsRectAndWritesItsSizeInPlace) {
  RunWithPrelude("GLX::Image i = new GLX::Image(GiveBitmap(), R(1f, 2f, 6f, 4f)); i.size.h = 7f; HandImage(i);");
  ASSERT_NE(gImage.Get(), nullptr);
  // The height is the 7 written by the script, not the 4 of the rect it was built from.
  EXPECT_EQ(gImage->GetSize(), (GLX::Size{6, 7}));
  EXPECT_EQ(&gImage->GetCanvas(), gBitmap.Get());
  ASSERT_NE(gBitmap->lastTextures, nullptr);
  EXPECT_EQ(&gImage->GetGraphic(), gBitmap->lastTextures);
  ASSERT_EQ(gBitmap->lastTextures->sources.size(), 1u);
  const System::Size<int>& whole = gBitmap->GetSize();
  EXPECT_EQ(gBitmap->lastTextures->sources[0],
            (GLX::Rect{0, 0, static_cast<float>(whole.width), static_cast<float>(whole.height)}));
  // The target keeps the height 4 of the constructor's rect: writing i.size.h afterwards changes
  // the reported size, not the quad already built.
  EXPECT_EQ(gBitmap->lastTextures->targets[0], (GLX::Rect{1, 2, 6, 4}));
}

TEST_F(GUIDataScriptTest, AnImageKeepsItsBitmapAlive) {
  const unsigned int before = gBitmap->GetRetainCount();
  RunWithPrelude("GLX::Image i = new GLX::Image(GiveBitmap(), R(0f, 0f, 4f, 4f)); HandImage(i);");
  ASSERT_NE(gImage.Get(), nullptr);
  // Exactly one more: the reference GiveBitmap returned is gone once the script has run, and only
  // the image's own remains.
  EXPECT_EQ(gBitmap->GetRetainCount(), before + 1);
  gImage = nullptr;
  // The script's variable i may still hold the image, so the context has to go as well as gImage
  // before the count can fall back.
  context.reset();
  EXPECT_EQ(gBitmap->GetRetainCount(), before);
}

TEST_F(GUIDataScriptTest, AMissingBitmapIsTheNullCanvas) {
  RunWithPrelude("HandBitmap(GLX::RetrieveBitmap(\"missing.png\", 0, 1ub));");
  ASSERT_NE(gRetrieved.Get(), nullptr);
  // Compares addresses: a failed retrieval yields the one shared null instance, not a fresh empty
  // bitmap.
  EXPECT_EQ(gRetrieved.Get(), Vantor::Detail::NullInstance<System::Canvas>::instance);
}

TEST_F(GUIDataScriptTest, WritesThroughTheArrayReachTheBlockAndTheArrayHoldsIt) {
  RunWithPrelude("Array@Float32 a; GLX::SetData(a, new GLX::Block(4, 0ub)); a[3] = 1.5f; a[0] = -2f; HandFloats(a);");
  ASSERT_NE(gFloats.Get(), nullptr);
  // The cast is unchecked and relies on SetData having made the block itself the array's storage.
  // No script variable names that block, so the array is what keeps it alive.
  const Block& block = static_cast<const Block&>(gFloats->GetData());
  ASSERT_EQ(block.GetValue().GetSize(), 4u);
  EXPECT_EQ(block.GetValue()[0], -2.0f);
  EXPECT_EQ(block.GetValue()[3], 1.5f);
  EXPECT_EQ(block.GetValue()[1], 0.0f);
}

TEST_F(GUIDataScriptTest, BlocksBitmapsAndImagesHaveTheirNullsMembersAndMethodFlags) {
  const VM::Detail::Bindings& registry = harness->GetEnvironment();
  const VM::Detail::Type* block = registry.GetTypeByRTTID(RunTimeTypeIndex<Block>::value);
  const VM::Detail::Type* bitmap = registry.GetTypeByRTTID(RunTimeTypeIndex<System::Canvas>::value);
  const VM::Detail::Type* image = registry.GetTypeByRTTID(RunTimeTypeIndex<GLX::Detail::Image>::value);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(image, nullptr);
  // Asserted first, since otherwise the comparison below could pass with null on both sides.
  ASSERT_NE(Vantor::Detail::NullInstance<Block>::instance, nullptr);
  EXPECT_EQ(registry.GetNullObject(*block), Vantor::Detail::NullInstance<Block>::instance);
  EXPECT_EQ(Vantor::Detail::NullInstance<Block>::instance->GetValue().GetSize(), 0u);
  EXPECT_EQ(registry.GetNullObject(*bitmap), Vantor::Detail::NullInstance<System::Canvas>::instance);
  EXPECT_EQ(bitmap->factory, nullptr);
  EXPECT_EQ(registry.GetNullObject(*image), nullptr);
  ASSERT_EQ(image->members.GetSize(), 1u);
  EXPECT_EQ(image->members[0].name, Key32("size"));

  // MethodFlagOf gives -1 for an unknown name, so an expected 0 also proves that the function is
  // registered in that scope.
  EXPECT_EQ(MethodFlagOf(registry, bitmap->nameSpace, "GetSize"), 1);
  EXPECT_EQ(MethodFlagOf(registry, Key32("GLX"), "RetrieveBitmap"), 0);
  EXPECT_EQ(MethodFlagOf(registry, Key32("GLX"), "SetData"), 0);
  EXPECT_EQ(MethodFlagOf(registry, image->nameSpace, "opCreate"), 0);
  EXPECT_EQ(MethodFlagOf(registry, block->nameSpace, "opCreate"), 0);
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
