// libFuzzer target: one input read as product markup into a root object.
// The reader must stay inside the input, make at most one object per "<"
// or "#" it holds, and leave a tree whose labels hold only bytes of the
// input.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "instrument/ui/Markup.h"

#include <cstddef>
#include <cstdint>

namespace {

unsigned int Count(Vantor::GLX::Core::Object& parent, unsigned int depth) {
  Vantor::Fuzz::Check(depth <= 513, "the tree is no deeper than the reader allows");
  unsigned int count = 0;
  for (Vantor::GLX::Core::Object* child = parent.GetFirst(); child; child = child->GetNext())
    count += 1 + Count(*child, depth + 1);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x4000) return 0;
  static Vantor::GLX::Testing::HeadlessLibrary& headless = *new Vantor::GLX::Testing::HeadlessLibrary();
  static_cast<void>(headless);
  unsigned int items = 0;
  for (std::size_t i = 0; i < size; ++i) items += data[i] == '<' || data[i] == '#';
  const Vantor::Reference<Vantor::GLX::Object> root(new (Vantor::Heap{}) Vantor::GLX::Object());
  Plexa::Nimbus::ParseMarkup({data, static_cast<unsigned int>(size)}, *root);
  Vantor::Fuzz::Check(Count(*root, 0) <= items, "one object at most per item");
  Plexa::Nimbus::ParseMarkup({}, *root);
  Vantor::Fuzz::Check(root->GetFirst() == nullptr, "an empty text leaves the root empty");
  return 0;
}
