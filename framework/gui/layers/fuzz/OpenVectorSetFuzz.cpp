// OpenVectorSet of any file: it reads nothing outside the file or its
// unpacked data (the sanitizers watch), and every icon it keeps has the
// compiled graphic of a vector icon.

#include "framework/gui/layers/VectorSet.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/BitmapRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor::GLX::Detail;
  // A desktop with the toolkit's null instances, whose renderer records.
  static Vantor::GLX::Testing::BitmapDesktop<>& world = *new Vantor::GLX::Testing::BitmapDesktop<>();
  static const bool workspaces = (InitGeometry(*world.renderer, 1), CreateWorkspaces(), true);
  static const Vantor::Reference<VectorCompiler> compiler = CreateVectorCompiler();
  (void)workspaces;
  if (size > 1u << 24) return 0;  // views hold 32-bit sizes
  world.renderer->calls.clear();
  const Vantor::Reference<ImageSet> set = OpenVectorSet(*compiler, {data, static_cast<unsigned int>(size)});
  for (const auto& icon : set->GetValue())
    Vantor::Fuzz::Check(icon.value->GetGraphic().IsA<Vantor::System::Graphic>(), "every icon has a graphic");
  return 0;
}
