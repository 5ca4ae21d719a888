// The layout reader over any bytes on a root script object: whatever the
// document, every object it attached is a GUI object below the root, none
// is its own ancestor, and the root stays a root.

#include "framework/core/file/ErrorHandler.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/bindings/GLXVMLayout.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/GLXVMObject.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

using namespace Vantor;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    DataVM::Bind(*environment);
    GLXVM::Bind(*environment);
    Link(L"/fuzz/main.txt");
  }

  GLX::Testing::HeadlessLibrary headless;
};

/// Counts the errors the reader reports.
class Errors final : public File::ErrorHandler {
 public:
  void OnError(ArrayViewOfType<const unsigned char>) const override { ++count; }
  mutable unsigned int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // Kept for the whole run; the process ends with it.
  static Setup& setup = *new Setup();
  VM::Context& context = *setup.context;
  // Exactly the input's bytes: one byte read past them is a fault.
  const std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  Reference<GLX::Object> root(new (Heap{}) GLXVM::Object(context));
  const WString path(L"/fuzz/layout.txt");
  GLX::kLayoutFormat.context = &context;
  GLX::kLayoutFormat.path = &path;
  const Errors errors;
  const File::Format& format = GLXVM::Library::Aquire().GetLayoutFormat();
  format.OnReset(*root);
  const bool read = format.OnUnpack({bytes.get(), static_cast<unsigned int>(size)}, *root, errors);
  Fuzz::Check(read || errors.count == 1, "a failed read reports one error");
  Fuzz::Check(GLX::Core::IsNull(root->GetParent()), "the root stays a root");

  NodeBranchIterator<GLX::Core::Object> walk(*root);
  unsigned int visited = 0;
  while (GLX::Core::Object* node = walk.Next()) {
    Fuzz::Check(node->IsA<GLX::Object>(), "only GUI objects are attached");
    Fuzz::Check(node != root.Get(), "the root is no descendant of itself");
    unsigned int depth = 0;
    const GLX::Core::Object* at = node;
    while (at != root.Get() && !GLX::Core::IsNull(*at) && depth <= size) {
      at = &at->GetParent();
      ++depth;
    }
    Fuzz::Check(at == root.Get(), "every attached object lies below the root");
    Fuzz::Check(++visited <= size, "no more objects than bytes");
  }
  return 0;
}
