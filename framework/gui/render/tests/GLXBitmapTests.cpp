/*
 * Checks the GLX bitmap codec against python-lzo in both directions, then against itself, and
 * finally with files that must not decode. Pixels come from Pattern, sized by ByteCount, and pass
 * through EncodeGLX or lzo_tool.py before the result is compared with the description and the
 * pixels. The failure cases are built by splitting one valid file into its 20-byte header and its
 * frame and altering the pieces.
 */
#include "framework/gui/render/GLXBitmap.h"

#include "framework/core/ByteOrder.h"
#include "framework/gui/render/tests/BitmapTesting.h"

#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Detail::DecodeGLX;
using Detail::EncodeGLX;
using Vantor::Detail::StoreLittleEndian;

class GLXBitmapTest : public CodecTest {};

// The density applies to both axes, and 0 counts as 1: 5 x 3 at density 2 is 15 * 4 = 60 pixels,
// times the bytes of the format. The format indexes a table, so it has to be a valid one.
unsigned int ByteCount(const System::BitmapInfo& info) {
  const unsigned int density = info.density == 0 ? 1 : static_cast<unsigned int>(info.density);
  return System::kBPP[info.format] * static_cast<unsigned int>(info.width * info.height) * density * density;
}

TEST_F(GLXBitmapTest, PythonLzoUnpacksTheEncodedPayloadToThePixels) {
  const System::BitmapInfo cases[] = {{16, 8, 2, 1}, {5, 3, 0, 2}, {1, 1, 4, 1}, {7, 2, 5, 3}, {64, 64, 3, 1}};
  for (const System::BitmapInfo& info : cases) {
    // The sizes include a single pixel and odd widths, at densities 1 to 3.
    const std::string pixels = Pattern(ByteCount(info), static_cast<unsigned int>(info.width));
    Write("out.glx", AsString(EncodeGLX(info, Bytes(pixels))));
    const std::string header = RunScript("lzo_tool.py", "unpack " + Quoted("out.glx") + " " + Quoted("out.raw"));
    // Magic, reserved 0, compression 1, the description, reserved 0, the frame's unpacked size.
    EXPECT_EQ(header, std::to_string(0x0B87EB10) + " 0 1 " + std::to_string(info.width) + " " +
                          std::to_string(info.height) + " " + std::to_string(info.format) + " " +
                          std::to_string(info.density) + " 0 " + std::to_string(pixels.size()) + "\n");
    EXPECT_EQ(Read("out.raw"), pixels) << info.width << " x " << info.height << " format " << info.format;
  }
}

TEST_F(GLXBitmapTest, FilesPackedByPythonLzoDecode) {
  const struct {
    System::BitmapInfo file;
    // The density expected after decoding; it differs from the file's only where the file says 0,
    // which reads as 1.
    int density;
  } cases[] = {{{16, 8, 2, 1}, 1}, {{3, 5, 1, 2}, 2}, {{9, 9, 4, 0}, 1}, {{4, 2, 5, 4}, 4}, {{100, 50, 0, 1}, 1}};
  for (const auto& c : cases) {
    const std::string pixels = Pattern(ByteCount(c.file), 7);
    // The script packs what it finds in in.raw, so the pixels have to be written first.
    Write("in.raw", pixels);
    RunScript("lzo_tool.py", "pack " + Quoted("in.glx") + " " + std::to_string(c.file.width) + " " +
                                 std::to_string(c.file.height) + " " + std::to_string(c.file.format) + " " +
                                 std::to_string(c.file.density) + " " + Quoted("in.raw"));
    EXPECT_TRUE(IsBitmap(DecodeGLX(Bytes(Read("in.glx"))), {c.file.width, c.file.height, c.file.format, c.density},
                         pixels))
        << "density " << c.file.density << " reads as " << c.density;
  }
}

TEST_F(GLXBitmapTest, EncodeThenDecodeGivesBackTheDescriptionAndPixels) {
  for (int format = 0; format < 6; ++format)
    for (const int density : {1, 2, 3, 255})
      for (const auto& [width, height] : {std::pair{1, 1}, std::pair{13, 7}}) {
        // 255 is the most the header's one-byte density can hold; 13 x 7 then measures 3315 x 1785
        // pixels.
        const System::BitmapInfo info{width, height, format, density};
        if (width * density > 16384) continue;
        const std::string pixels = Pattern(ByteCount(info), static_cast<unsigned int>(format + density));
        EXPECT_TRUE(IsBitmap(DecodeGLX(EncodeGLX(info, Bytes(pixels))), info, pixels))
            << width << " x " << height << " format " << format << " density " << density;
      }
}

/// file with the field of size bytes at offset set to value.
std::string Patched(std::string file, unsigned int offset, unsigned int size, unsigned int value) {
  // Works on its own copy of the file, so one valid file can serve many cases. Sizes other than 1,
  // 2 and 4 change nothing.
  unsigned char* field = reinterpret_cast<unsigned char*>(file.data()) + offset;
  if (size == 1) *field = static_cast<unsigned char>(value);
  if (size == 2) StoreLittleEndian<unsigned short>(field, static_cast<unsigned short>(value));
  if (size == 4) StoreLittleEndian<unsigned int>(field, value);
  return file;
}

TEST_F(GLXBitmapTest, HeadersNamingNoDecodableBitmapOrPayloadsOfAnotherSizeFail) {
  const System::BitmapInfo info{6, 4, 2, 1};
  const std::string pixels = Pattern(ByteCount(info));
  const std::string packed = AsString(EncodeGLX(info, Bytes(pixels)));
  // The header takes 20 bytes; the frame behind it starts with its unpacked size in 4 bytes.
  const std::string header = packed.substr(0, 20);
  const std::string frame = packed.substr(20);
  // Sets the compression field, two bytes at offset 6, to 0, so that the payload is read as plain
  // pixels.
  const auto raw = [&](const std::string& payload) { return Patched(header + payload, 6, 2, 0); };
  std::string damaged = frame;
  // Starts behind the frame's 4-byte size, so the size stays right and it is the packed data that
  // must be rejected.
  for (std::size_t i = 4; i < damaged.size(); i += 3) damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
  // With a single byte of payload this makes 21 bytes that claim a million pixels, once as a frame
  // and once raw.
  const std::string huge = Patched(Patched(header, 8, 4, 1000), 12, 4, 1000);
  // The size cases sit just past the limit of 16384 pixels an axis, counted after the density:
  // 8193 wide at density 2 is 16386. Payloads are off by a single byte either way, as the length
  // has to match exactly.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"the header alone", header},
      {"another magic", Patched(packed, 0, 4, 0x0B87EB11u)},
      {"format 6", Patched(packed, 16, 1, 6)},
      {"format 255", Patched(packed, 16, 1, 255)},
      {"width 0", Patched(packed, 8, 4, 0)},
      {"height -1", Patched(packed, 12, 4, 0xFFFFFFFFu)},
      {"16386 pixels wide at density 2", Patched(Patched(packed, 8, 4, 8193), 17, 1, 2)},
      {"16385 pixels high", Patched(packed, 12, 4, 16385)},
      {"raw pixels a byte short", raw(pixels.substr(1))},
      {"raw pixels and a byte more", raw(pixels + "x")},
      {"a frame naming a byte fewer", Patched(packed, 20, 4, ByteCount(info) - 1)},
      {"a frame naming a byte more", Patched(packed, 20, 4, ByteCount(info) + 1)},
      {"a frame cut short", packed.substr(0, packed.size() - 1)},
      {"a damaged block", header + damaged},
      {"21 bytes claiming 1000 x 1000", huge + "\x01"},
      {"21 raw bytes claiming 1000 x 1000", Patched(huge, 6, 2, 0) + "\x01"},
  };
  for (const auto& c : cases) EXPECT_TRUE(IsFailedBitmap(DecodeGLX(Bytes(c.bytes)), 2)) << c.name;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
