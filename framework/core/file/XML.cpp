#include "framework/core/file/XML.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/TreeAlloc.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/Constants.h"
#include "framework/core/file/MemoryWriter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Vantor::File {

namespace {

using PropertySheet::kIdKey;
using PropertySheet::kTypeKey;
using PropertySheet::String;
using Sheet = PropertySheet::Format;

/// Stands for a tag that cannot be written as an element name; the tag
/// itself goes into a type attribute, which the reader takes as the tag.
constexpr CStringView kFallbackTag{"node", 4};
constexpr CStringView kTypeName{"type", 4};
constexpr CStringView kIdName{"id", 2};
constexpr char kLineFeed = '\n';

unsigned int NodeType() noexcept { return RunTimeTypeIndex<Data::Dynamic>::value; }
unsigned int StringType() noexcept { return RunTimeTypeIndex<String>::value; }

bool SameText(CStringView a, CStringView b) noexcept {
  return a.GetSize() == b.GetSize() && (a.Empty() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

bool IsNameStart(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameByte(unsigned char c) noexcept { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

/// Whether text can stand as an element or attribute name: other readers
/// reject anything else, and ours would misread a name holding a space or
/// starting with "/" or "?".
bool IsXmlName(CStringView text) noexcept {
  if (text.Empty() || !IsNameStart(static_cast<unsigned char>(text[0]))) return false;
  for (const char c : text)
    if (!IsNameByte(static_cast<unsigned char>(c))) return false;
  return true;
}

/// Calls visit for every child node of node, in key order.
template <class Visit>
void ForEachNode(Data::Dynamic& node, Visit&& visit) {
  Sheet::ForEach(node, NodeType(), [&visit](Key32, Object& child) {
    if (child.IsA<Data::Dynamic>()) visit(static_cast<Data::Dynamic&>(child));
  });
}

bool HasChildNode(Data::Dynamic& node) {
  bool found = false;
  ForEachNode(node, [&found](Data::Dynamic&) { found = true; });
  return found;
}

struct Escape {
  char byte;
  CStringView reference;
};

/// The bytes that would end a value or a tag, written as references.
constexpr Escape kEscapes[] = {
    {'&', {"&amp;", 5}},
    {'<', {"&lt;", 4}},
    {'>', {"&gt;", 4}},
    {'"', {"&quot;", 6}},
};

void AppendEscaped(CString& out, CStringView text) {
  for (const char c : text) {
    const Escape* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                        [c](const Escape& candidate) { return candidate.byte == c; });
    if (escape == std::end(kEscapes))
      out.Append(c);
    else
      out.Append(escape->reference);
  }
}

/// A value with line feeds is written as its lines, each trimmed, joined
/// without separator: the form hand-written values broken over lines take.
void AppendValue(CString& out, CStringView value) {
  unsigned int start = 0;
  while (start < value.GetSize()) {
    unsigned int end = start;
    while (end < value.GetSize() && value[end] != kLineFeed) ++end;
    if (end == value.GetSize() && start == 0) return AppendEscaped(out, value);
    AppendEscaped(out, Trim(CStringView(value.GetData() + start, end - start), Detail::IsXmlBlank));
    start = end + 1;
  }
}

void AppendAttribute(CString& out, CStringView name, CStringView value) {
  out.Append(' ');
  out.Append(name);
  out.Append(CStringView("=\"", 2));
  AppendValue(out, value);
  out.Append('"');
}

/// The name the key map gives key, when it is one that can be written and
/// that gives back this key; otherwise empty.
CStringView WritableName(Data::Dynamic* keyMap, Key32 key) {
  const CStringView name = keyMap ? Sheet::GetString(*keyMap, key) : CStringView();
  return IsXmlName(name) && Key32(name) == key ? name : CStringView();
}

constinit iXmlImpl xmlimpl;

}  // namespace

constinit const iXmlImpl& kXML = xmlimpl;

class iXmlImpl::Parser {
 public:
  explicit Parser(Data::Dynamic& keyMap) noexcept : mKeyMap(keyMap) {}

  Reference<Object> operator()(const Reference<Object>& parent, CStringView name,
                               const Detail::XmlAttributes& attributes, bool) const {
    Vantor::Detail::Allocator& allocator = Vantor::Detail::GetTreeAllocator();
    Data::Dynamic& node = *new (Vantor::Heap(allocator)) Data::Dynamic(allocator);
    Reference<Object> made(node);
    // Every parent is the target of the read or a node made here.
    Sheet::AddChildOrdered2(*mKeyMap, static_cast<Data::Dynamic&>(*parent), CStringView(), node);
    CString tag(name, allocator);
    Sheet::SetAttribute(*mKeyMap, node, kTypeName, tag);
    for (const Detail::XmlAttribute& attribute : attributes) {
      CString value(attribute.Get<1>(), allocator);
      Sheet::SetAttribute(*mKeyMap, node, attribute.Get<0>(), value);
    }
    return made;
  }

 private:
  Reference<Data::Dynamic> mKeyMap;
};

Data::Dynamic* XML::GetChildByTag(Data::Dynamic& node, CStringView tag) {
  Data::Dynamic* found = nullptr;
  ForEachNode(node, [&](Data::Dynamic& child) {
    if (!found && SameText(Sheet::GetString(child, kTypeKey), tag)) found = &child;
  });
  return found ? found : Vantor::Detail::NullOf<Data::Dynamic>();
}

const String& XML::GetTag(Data::Dynamic& node) {
  const String* tag = Data::Detail::Setter<CString>::Find(node, Address::Of<String>(kTypeKey));
  return tag ? *tag : *Vantor::Detail::NullTarget<String>();
}

bool iXmlImpl::SupportsType(unsigned int typeIndex) const {
  return typeIndex == NodeType() || typeIndex == StringType();
}

void iXmlImpl::OnReset(Data::Dynamic& target) const {
  target.RemoveAll(StringType());
  target.RemoveAll(NodeType());
}

bool iXmlImpl::OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target, const ErrorHandler&) const {
  Data::Dynamic& keyMap = Sheet::InitaliseKeyMap(target);
  // The nodes and their values live on one allocator of the tree's own.
  const Vantor::Detail::TreeAlloc::Scope treeAllocator;
  return Detail::ParseXml(bytes, Detail::XmlNodeFactory(Parser(keyMap)), Reference<Object>(target));
}

bool iXmlImpl::OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const {
  Reference<PropertySheet::Bytes> written(new (Vantor::Heap{}) PropertySheet::Bytes());
  OutStream stream = WriteMemory(*written);
  OnWrite(stream, source);
  bytes.Swap(written->GetValue());
  return true;
}

bool iXmlImpl::OnWrite(OutStream& stream, Data::Dynamic& source) const {
  Data::Dynamic* keyMap = Sheet::GetKeyMap(source);
  CString out;
  CString indent;
  ForEachNode(source, [&](Data::Dynamic& child) {
    if (&child != keyMap) Parse(child, keyMap, indent, out);
  });
  stream.Write(out.GetData(), out.GetSize());
  return true;
}

void iXmlImpl::Parse(Data::Dynamic& node, Data::Dynamic* keyMap, CString& indent, CString& out) {
  const CStringView tag = Sheet::GetString(node, kTypeKey);
  const bool writable = IsXmlName(tag);
  const CStringView name = writable ? tag : kFallbackTag;
  out.Append(indent);
  out.Append('<');
  out.Append(name);
  if (!writable) AppendAttribute(out, kTypeName, tag);
  GetAttributes(node, keyMap, out);
  if (!HasChildNode(node)) {
    out.Append(CStringView("/>", 2));
    out.Append(kEOL);
    return;
  }
  out.Append('>');
  out.Append(kEOL);
  indent.Append('\t');
  ForEachNode(node, [&](Data::Dynamic& child) { Parse(child, keyMap, indent, out); });
  indent.Pop();
  out.Append(indent);
  out.Append(CStringView("</", 2));
  out.Append(name);
  out.Append('>');
  out.Append(kEOL);
}

void iXmlImpl::GetAttributes(Data::Dynamic& node, Data::Dynamic* keyMap, CString& out) {
  using Attribute = Tuple<CStringView, CStringView>;
  Array<Attribute> named;
  Sheet::ForEach(node, StringType(), [&](Key32 key, Object& value) {
    if (key == kTypeKey || !value.IsA<String>()) return;
    const CStringView text = static_cast<String&>(value).GetValue().GetView();
    if (key == kIdKey) return AppendAttribute(out, kIdName, text);
    const CStringView name = WritableName(keyMap, key);
    if (!name.Empty()) named.Append(Attribute(name, text));
  });
  // Each named attribute goes before those met earlier.
  for (unsigned int i = named.GetSize(); i-- > 0;) AppendAttribute(out, named[i].Get<0>(), named[i].Get<1>());
}

}  // namespace Vantor::File
