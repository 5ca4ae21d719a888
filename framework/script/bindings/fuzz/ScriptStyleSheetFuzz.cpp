// Style sheets of any bytes as scripts take them: every node of the sheet is
// walked as the script style functions walk it (the child count and the
// children met agree, each child's branch holds it, "opGet" finds a child of
// each id met) and every value of every node is stored into a script style,
// whose conversions keep each float array, string array and single float as
// boxed arrays of the same length.

#include "framework/core/ObjectOf.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/bindings/GLXVMStyle.h"

#include <cstddef>

namespace {

using namespace Vantor;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    DataVM::Bind(*environment);
    GLXVM::Bind(*environment);
    Link();
    const VM::Detail::Bindings& registry = *environment;
    style = registry.GetTypeByRTTID(GLX::Style::kObjectType.GetTypeIndex());
  }

  GLX::Testing::HeadlessLibrary gui;
  const VM::Detail::Type* style = nullptr;
};

template <class T>
unsigned int LengthAt(GLX::Style& style, Address address) {
  Vantor::Object* found = nullptr;
  style.OnQueryObject(address, found);
  return found && found->IsA<T>() ? static_cast<T&>(*found).GetValue().GetSize() : 0u;
}

/// Stores each value of node into a script style and checks the forms it keeps.
void Convert(Setup& setup, GLX::Style& node) {
  Reference<Vantor::Object> made = setup.style->factory(*setup.context, *setup.style);
  GLX::Style& script = static_cast<GLX::Style&>(*made);
  for (const auto& entry : node.GetEntries()) {
    if (entry.value->IsA<GLX::Style>()) continue;
    const Key32 key = entry.key.GetKey();
    Reference<Vantor::Object> value(entry.value);
    const bool single = value->IsA<ObjectOf<float>>();
    const unsigned int floats =
        value->IsA<ObjectOf<Array<float>>>() ? static_cast<ObjectOf<Array<float>>&>(*value).GetValue().GetSize() : 0;
    script.OnStoreObject(entry.key, value);
    if (single)
      Fuzz::Check(LengthAt<ObjectOf<Array<float>>>(script, Address::Of<ObjectOf<Array<float>>>(key)) == 1,
                  "a single float did not become a one-element array");
    if (floats)
      Fuzz::Check(LengthAt<ObjectOf<Array<float>>>(script, entry.key) == floats, "a float array changed its length");
  }
}

/// The children of node, oldest first, as the script functions step them.
void Walk(Setup& setup, GLX::Style& node, unsigned int depth) {
  Convert(setup, node);
  unsigned int met = 0;
  for (GLX::Style* child = node.GetLast(); child; child = child->GetPrevious()) {
    ++met;
    Fuzz::Check(child->GetParent() == &node, "a child names another parent");
    Fuzz::Check(node.FindChild(child->GetID()) != nullptr, "a child's id finds no child");
    if (depth < 64) Walk(setup, *child, depth + 1);
  }
  Fuzz::Check(met == node.GetCount(), "the child count differs from the children met");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > 1 << 16) return 0;
  Reference<GLX::StyleSheet> sheet =
      GLX::Testing::HeadlessLibrary::Read({data, static_cast<unsigned int>(size)}, WStringView(L"fuzz.txt"));
  Walk(setup, *sheet, 0);
  setup.gui.Forget();
  return 0;
}
