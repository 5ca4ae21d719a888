/*
 * Describes a GUI object's style as text: the sheet's file name, then the ids leading down to the
 * style. FindStylePath climbs the parents to the sheet and collects keys; FindStyleNodes follows
 * those keys down the sheet's parsed tree, where the ids are readable text. TreeOf keeps the last
 * tree parsed, so an unchanged sheet is read again but not parsed again.
 */
#include "framework/ide/StylePath.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/ide/PropertyEditor.h"
#include "framework/ide/ReadResource.h"

#include <utility>

namespace Vantor::IDE::Detail {

namespace {

using Interface = PropertyEditor::Interface;

constexpr CStringView kBetween{" > ", 3};
constexpr CStringView kAfterSheet{": ", 2};

CStringView NameOf(const Array<unsigned char>& value) {
  return CStringView(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
}

/// The "id" of node as the back end shows it; empty without one.
CString IDOf(Data::Dynamic& node) {
  for (const Interface::Attribute& attribute : PropertyEditor::kPropertySheet.GetAttributes(node))
    if (attribute.Get<1>() == PropertyEditor::kID) return CString(NameOf(attribute.Get<2>()));
  return CString();
}

}  // namespace

StylePath FindStylePath(const GLX::Object& object) {
  StylePath path;
  const GLX::Style* sheet = &object.GetBaseStyle();
  while (sheet && !sheet->IsA<GLX::StyleSheet>()) sheet = sheet->GetParent();
  if (!sheet) return path;
  path.sheet = static_cast<const GLX::StyleSheet*>(sheet);
  Array<Key32> upwards;
  for (const GLX::Style* at = &object.GetBaseStyle(); at != sheet; at = at->GetParent()) upwards.Append(at->GetID());
  // Collected from the style upwards, the ids are reversed because FindStyleNodes starts at the
  // root: c, b, a becomes a, b, c.
  for (unsigned int i = upwards.GetSize(); i-- > 0;) path.ids.Append(upwards[i]);
  return path;
}

Array<Data::Dynamic*> FindStyleNodes(Data::Dynamic& root, ArrayViewOfType<const Key32> ids) {
  Array<Data::Dynamic*> nodes;
  Data::Dynamic* node = &root;
  for (const Key32 id : ids) {
    Data::Dynamic* found = nullptr;
    for (const Reference<Data::Dynamic>& child : PropertyEditor::kPropertySheet.GetChildren(*node)) {
      // Ids are compared as keys, and among siblings with the same id the first wins.
      if (Key32(IDOf(*child).GetView()) != id) continue;
      found = child.Get();
      break;
    }
    // A missing id ends the walk but keeps the nodes found so far: a, b, c without a b yields only
    // a's node.
    if (!found) break;
    nodes.Append(found);
    node = found;
  }
  return nodes;
}

CString StylePathText::Describe(const GLX::Object& object) {
  const StylePath path = FindStylePath(object);
  if (!path.sheet) return CString();
  CString text;
  EncodeUTF8(File::SplitFilename(path.sheet->GetFileName().GetView()).Get<1>(), text);
  const Array<Data::Dynamic*> nodes = FindStyleNodes(TreeOf(*path.sheet), path.ids.GetView());
  for (unsigned int i = 0; i < nodes.GetSize(); ++i) {
    text.Append(i == 0 ? kAfterSheet : kBetween);
    text.Append(IDOf(*nodes[i]).GetView());
  }
  return text;
}

Data::Dynamic& StylePathText::TreeOf(const GLX::StyleSheet& sheet) {
  const WString& path = sheet.GetFileName();
  Array<unsigned char> text = ReadResource(path.GetView());
  // Comparing the bytes as well as the path catches a sheet edited under the same name. A mismatch
  // replaces mTree, so node pointers from an earlier call must not be kept.
  if (mTree.Get() && mPath == path && text == mText) return *mTree;
  mPath = path;
  mTree = new (Heap{}) Data::Dynamic();
  const File::PropertySheet::StringFormat& format = File::PropertySheet::kStringFormat;
  format.OnReset(*mTree);
  format.OnUnpack(text.GetView(), *mTree, File::ErrorHandler());
  PropertyEditor::kPropertySheet.Prepare(*mTree);
  // Moved last, since OnUnpack reads through a view of text.
  mText = std::move(text);
  return *mTree;
}

}  // namespace Vantor::IDE::Detail
