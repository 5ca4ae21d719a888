/*
 * Puts a test renderer on a recorded GL and reads class-specific values out of bitmaps known just
 * by their abstract base. Ask does the reading: it casts the bitmap to the member classes in turn
 * and puts the caller's question to the one that fits. BitmapRig stores the size limits before it
 * starts the renderer and then empties the record, so a test sees its own calls alone.
 */
#include "framework/gui/opengl/tests/BitmapRig.h"

#include "framework/gui/opengl/Bitmap.h"

#include <utility>

namespace Vantor::System::Common::Testing {

namespace {

constexpr unsigned int kMaxTextureSize = 0x0D33;
constexpr unsigned int kMaxRenderbufferSize = 0x84E8;

// Entry's bits become the template flags: entry 5, binary 101, is Bitmap<true, false, true>.
template <unsigned int Entry>
using MemberClass = OpenGL::Bitmap<(Entry & 1) != 0, (Entry & 2) != 0, (Entry & 4) != 0>;

/// What the function answers for the bitmap's own class, tried member by member.
template <class Answer, std::size_t... Entry>
unsigned int Ask(const OpenGL::AbstractBitmap& bitmap, Answer answer, std::index_sequence<Entry...>) {
  // Stays 0 when no cast succeeds, so an unknown class looks like a genuine answer of 0.
  unsigned int value = 0;
  const auto tryMember = [&](const auto* member) {
    if (member) value = answer(*member);
  };
  (tryMember(dynamic_cast<const MemberClass<Entry>*>(&bitmap)), ...);
  return value;
}

void RecordViewPort(OpenGL&, const Size<int>& size, int density) {
  RecordingGL::current->calls.push_back(Call("BottomLeftViewPort", size.width, size.height, density));
}

}  // namespace

const std::type_info& ClassOf(unsigned int entry) {
  const std::type_info* classes[] = {&typeid(MemberClass<0>), &typeid(MemberClass<1>), &typeid(MemberClass<2>),
                                     &typeid(MemberClass<3>), &typeid(MemberClass<4>), &typeid(MemberClass<5>),
                                     &typeid(MemberClass<6>), &typeid(MemberClass<7>)};
  // The index is not checked: entry must be below kMembers.
  return *classes[entry];
}

unsigned int FormatOf(const OpenGL::AbstractBitmap& bitmap) {
  return Ask(
      bitmap, [](const auto& member) { return member.GetFormat(); }, std::make_index_sequence<kMembers>());
}

unsigned int HeldFramebufferOf(const OpenGL::AbstractBitmap& bitmap) {
  return Ask(
      bitmap, [](const auto& member) { return member.GetHeldFramebuffer(); }, std::make_index_sequence<kMembers>());
}

BitmapRig::BitmapRig(unsigned char flags, int maxTextureSize, bool realViewPort) {
  recording.integers = {{kMaxTextureSize, maxTextureSize}, {kMaxRenderbufferSize, 8192}};
  renderer.Init(flags);
  // Set after Init, so nothing Init stores there can replace it.
  if (!realViewPort) renderer.viewportBottomLeft = &RecordViewPort;
  TakeCalls();
}

BitmapReference BitmapRig::Make(bool alpha, bool mipmap) {
  // The cast to a reference throws std::bad_cast if the renderer made something other than an
  // AbstractBitmap.
  return BitmapReference(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer.CreateBitmap(alpha, mipmap)));
}

}  // namespace Vantor::System::Common::Testing
