// The property editor's file back ends over any stored file: the first byte
// picks the back end (XML, property sheet, binary property set), the rest is
// the file. It is decoded into a root as an undo step would decode it, shown
// (every node's children and attributes, the name tables among them), edited
// (the root's children reversed, a named attribute set on each node) and
// packed; the pack decodes into a new root whose pack is the same bytes.

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/ide/PropertyEditorBackEnds.h"

namespace {

using namespace Vantor;
using Interface = IDE::Detail::PropertyEditor::Interface;

/// Deeper trees are walked no further: the binary format nests at most 64 levels.
constexpr unsigned int kMaxWalkDepth = 80;

Array<unsigned char> Pack(const Interface& backEnd, Data::Dynamic& root) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  backEnd.Encode(root, encoder);
  return bytes;
}

/// Reads every node; sets "fuzz" on each with its attribute count, which a
/// walk of the edited tree must find again.
void Walk(const Interface& backEnd, Data::Dynamic& node, unsigned int depth, bool edit) {
  if (depth > kMaxWalkDepth) return;
  const Array<Interface::Attribute> attributes = backEnd.GetAttributes(node);
  for (const Interface::Attribute& attribute : attributes)
    Fuzz::Check(attribute.Get<0>() == Interface::kCString, "every attribute is a text");
  if (edit) {
    const unsigned char count = static_cast<unsigned char>('0' + attributes.GetSize() % 10);
    backEnd.SetAttribute(node, Interface::kCString, CStringView("fuzz", 4), {&count, 1});
    bool found = false;
    for (const Interface::Attribute& attribute : backEnd.GetAttributes(node))
      found = found || (attribute.Get<1>() == CStringView("fuzz", 4) && attribute.Get<2>().GetSize() == 1 &&
                        attribute.Get<2>()[0] == count);
    Fuzz::Check(found, "a set attribute shows under its name");
  }
  for (const Reference<Data::Dynamic>& child : backEnd.GetChildren(node)) Walk(backEnd, *child, depth + 1, edit);
}

Reference<Data::Dynamic> NewRoot(const Interface& backEnd) {
  if (&backEnd == &IDE::Detail::PropertyEditor::kBinary)
    return Reference<Data::Dynamic>(backEnd.CreateNode());
  return Reference<Data::Dynamic>(new (Heap{}) Data::Dynamic());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static const Reference<Vantor::Object> library(&File::AquireLibrary(Vantor::AquireLibrary()));
  if (size == 0 || size > 65536) return 0;
  const Interface* const backEnds[] = {&IDE::Detail::PropertyEditor::kXML,
                                       &IDE::Detail::PropertyEditor::kPropertySheet,
                                       &IDE::Detail::PropertyEditor::kBinary};
  const Interface& backEnd = *backEnds[data[0] % 3];

  // The file as an undo record holds it: one byte array.
  Array<unsigned char> record;
  Data::Encoder encoder(record);
  Data::Encode(encoder, ArrayViewOfType<const unsigned char>(data + 1, static_cast<unsigned int>(size - 1)));
  Reference<Data::Dynamic> root = NewRoot(backEnd);
  Data::Decoder decoder(record.GetView());
  backEnd.Decode(*root, decoder);
  Walk(backEnd, *root, 0, false);

  Interface::Children children = backEnd.GetChildren(*root);
  Interface::Children reversed;
  for (unsigned int i = children.GetSize(); i-- > 0;) reversed.Append(children[i]);
  backEnd.SetChildren(*root, reversed);
  Walk(backEnd, *root, 0, true);

  const Array<unsigned char> first = Pack(backEnd, *root);
  Reference<Data::Dynamic> back = NewRoot(backEnd);
  Data::Decoder again(first.GetView());
  backEnd.Decode(*back, again);
  Walk(backEnd, *back, 0, false);
  Fuzz::Check(Pack(backEnd, *back) == first.GetView(), "what was packed decodes and packs to the same bytes");
  return 0;
}
