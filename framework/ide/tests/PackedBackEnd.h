/*
 * Keeps a tree of property sets in vectors and turns it into bytes and back. The editor's calls
 * enter through PackedBackEnd, which logs a change, applies it to a node and then notifies the
 * set's listeners. Encoding and decoding go through the set itself: its signal reaches the node's
 * own listener, which packs the subtree into one property or unpacks it from there. A property set
 * handed to the back end is taken to be a PackedNode without a further check, so it must be one.
 */
#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"
#include "framework/ide/PropertyEditor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A property-editor back end over property-set nodes that keep their
// attributes and children themselves and pack their whole subtree into one
// blob when the set is encoded (and unpack it when it is decoded), so the
// set's own encoding is the subtree's: what copy, paste and undo need. The
// back end logs the changes it makes.
//
// The blob, little-endian:
//
//   field                 width  content
//   --------------------  -----  ---------------------------------
//   attribute count       4
//   per attribute         -      type (4), name length (4), name,
//                                value length (4), value
//   child count           4
//   per child             -      the child's own blob, nested

namespace Vantor::IDE::Testing {

using Interface = Detail::PropertyEditor::Interface;

class PackedNode final : public File::PropertySet {
 public:
  struct Attribute {
    Interface::Type type;
    std::string name;
    std::string value;
  };
  // The property under which the packed subtree is stored in the set.
  static constexpr Key32 kTree{"tree"};

  PackedNode() : mSelf(*this, [this](unsigned int code) { OnNotify(code); }) {}

  static Reference<PackedNode> Make(const std::string& id) {
    Reference<PackedNode> node(new (Heap{}) PackedNode());
    if (!id.empty()) node->attributes.push_back({Interface::kCString, "id", id});
    return node;
  }
  // Neither logs nor notifies, unlike the back end's SetChildren, so a test can build its tree and
  // still start with an empty log.
  PackedNode& Add(const Reference<PackedNode>& child) {
    children.push_back(child);
    return *child;
  }
  /// The node's id, then its children in brackets: "root(a(a1),b)".
  std::string Describe() const {
    std::string text;
    for (const Attribute& attribute : attributes)
      if (attribute.name == "id") text = attribute.value;
    if (children.empty()) return text;
    text += "(";
    // The comma goes before each child but the first, and the recursion adds a child's own
    // brackets: a with the child a1 gives "a(a1)".
    for (std::size_t i = 0; i < children.size(); ++i) text += (i ? "," : "") + children[i]->Describe();
    return text + ")";
  }
  // Looks at this node first and then depth first through the children, so the earliest of several
  // equal ids is returned. The tree keeps ownership of the result; null means that no node has the
  // id.
  PackedNode* Find(const std::string& id) {
    for (const Attribute& attribute : attributes)
      if (attribute.name == "id" && attribute.value == id) return this;
    for (const Reference<PackedNode>& child : children)
      if (PackedNode* found = child->Find(id)) return found;
    return nullptr;
  }

  std::vector<Attribute> attributes;
  std::vector<Reference<PackedNode>> children;

 private:
  // Encoding needs the blob in the set before the properties are written, and decoding can read it
  // only once they are back, hence the two different codes.
  void OnNotify(unsigned int code) {
    if (code == kPropertiesEncoding) {
      Array<unsigned char> blob;
      Data::Encoder encoder(blob);
      Pack(encoder);
      Data::Detail::Setter<Array<unsigned char>>::Set(*this, kTree, blob);
    } else if (code == kPropertiesDecoded) {
      using Box = Data::Detail::Setter<Array<unsigned char>>::Box;
      const Box* box = Data::Detail::Setter<Array<unsigned char>>::Find(*this, Address::Of<Box>(kTree));
      // A decoded set without the property leaves the attributes and children as they were.
      if (!box) return;
      // Held in a local array because the decoder only views the bytes, which have to last until
      // Unpack returns.
      const Array<unsigned char> blob = box->GetValue();
      Data::Decoder decoder(blob.GetView());
      Unpack(decoder);
    }
  }
  // Writes the bytes as they lie in memory, so the little-endian layout relies on a little-endian
  // machine.
  static void Put(Data::Encoder& encoder, std::uint32_t value) { encoder.Write(&value, sizeof value); }
  static void Put(Data::Encoder& encoder, const std::string& text) {
    // The length goes first, so a text may be empty or contain zeros. "id" takes six bytes: 2, 0,
    // 0, 0 and the two letters.
    Put(encoder, static_cast<std::uint32_t>(text.size()));
    encoder.Write(text.data(), text.size());
  }
  // Unpack reads in exactly this order, so the two must change together. A childless node whose
  // one attribute is id "a" takes 23 bytes: 4 for the count, 4 for the type, 4 and 2 for the name,
  // 4 and 1 for the value, and 4 for the child count.
  void Pack(Data::Encoder& encoder) const {
    Put(encoder, static_cast<std::uint32_t>(attributes.size()));
    for (const Attribute& attribute : attributes) {
      Put(encoder, attribute.type);
      Put(encoder, attribute.name);
      Put(encoder, attribute.value);
    }
    Put(encoder, static_cast<std::uint32_t>(children.size()));
    // Children are packed straight from their vectors, not through an Encode of their own, so only
    // the encoded node needs the signal.
    for (const Reference<PackedNode>& child : children) child->Pack(encoder);
  }
  static std::uint32_t Get(Data::Decoder& decoder) {
    std::uint32_t value = 0;
    decoder.Read(&value, sizeof value);
    return value;
  }
  static std::string GetText(Data::Decoder& decoder) {
    const std::uint32_t length = Get(decoder);
    const unsigned char* bytes = decoder.Take(length);
    // A null from Take becomes an empty string; a std::string must not be built from a null
    // pointer and a length.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
  }
  void Unpack(Data::Decoder& decoder) {
    // Emptied first, so decoding into a node already in use replaces its content instead of adding
    // to it.
    attributes.clear();
    children.clear();
    // The count comes from the data, so the loop also ends once the decoder has failed; otherwise
    // a damaged count could keep it running up to four billion times.
    for (std::uint32_t count = Get(decoder); count-- > 0 && !decoder.IsFailed();) {
      const auto type = static_cast<Interface::Type>(Get(decoder));
      // The name lies before the value in the blob and must be read first. The braces below are
      // evaluated from left to right, so the value's read follows.
      std::string name = GetText(decoder);
      attributes.push_back({type, std::move(name), GetText(decoder)});
    }
    for (std::uint32_t count = Get(decoder); count-- > 0 && !decoder.IsFailed();) {
      Reference<PackedNode> child(new (Heap{}) PackedNode());
      // Reads exactly one nested blob, which leaves the decoder at the start of the next sibling.
      child->Unpack(decoder);
      children.push_back(child);
    }
  }

  // Declared last, so it is destroyed first and stops listening before the vectors its callback
  // uses are gone.
  SignalListener<unsigned int> mSelf;
};

class PackedBackEnd final : public Interface {
 public:
  // The set's signal codes are passed on by number, so the Notification values have to agree with
  // those of PropertySet. A node that is no property set gets an empty reference.
  Reference<Vantor::Object> CreateListener(Data::Dynamic& node, const Callback& callback) const override {
    if (!node.IsA<File::PropertySet>()) return Reference<Vantor::Object>();
    return Reference<Vantor::Object>(new (Heap{}) SignalListener<unsigned int>(
        static_cast<File::PropertySet&>(node),
        [callback](unsigned int code) { callback(static_cast<Notification>(code)); }));
  }
  Data::Dynamic& GetNull() const override { return *Vantor::Detail::NullInstance<Data::Dynamic>::instance; }
  Data::Dynamic* CreateNode() const override { return creates ? new (Heap{}) PackedNode() : nullptr; }
  Children GetChildren(Data::Dynamic& node) const override {
    Children children;
    if (PackedNode* packed = Packed(node))
      for (const Reference<PackedNode>& child : packed->children) children.Append(Reference<Data::Dynamic>(child.Get()));
    return children;
  }
  void SetChildren(Data::Dynamic& node, const Children& children) const override {
    PackedNode* packed = Packed(node);
    if (!packed) return;
    // The references in the caller's list keep nodes alive that are in both the old and the new
    // list.
    packed->children.clear();
    for (const Reference<Data::Dynamic>& child : children)
      packed->children.push_back(Reference<PackedNode>(static_cast<PackedNode*>(child.Get())));
    log.push_back("SetChildren");
    packed->Notify(File::PropertySet::kPropertiesChanged);
  }
  Array<Attribute> GetAttributes(Data::Dynamic& node) const override {
    Array<Attribute> out;
    if (PackedNode* packed = Packed(node))
      for (const PackedNode::Attribute& attribute : packed->attributes)
        out.Append(Attribute(attribute.type, CString(View(attribute.name)), Bytes(attribute.value)));
    return out;
  }
  void RemoveAttribute(Data::Dynamic& node, Type type, CStringView name) const override {
    PackedNode* packed = Packed(node);
    if (!packed) return;
    const std::string key(name.GetData(), name.GetSize());
    // Logged, and notified at the end, even if no attribute matches.
    log.push_back("RemoveAttribute " + key);
    for (auto at = packed->attributes.begin(); at != packed->attributes.end(); ++at)
      if (at->type == type && at->name == key) {
        packed->attributes.erase(at);
        // Erasing invalidates the iterator, so the loop has to end here.
        break;
      }
    packed->Notify(File::PropertySet::kPropertiesChanged);
  }
  void SetAttribute(Data::Dynamic& node, Type type, CStringView name,
                    ArrayViewOfType<const unsigned char> value) const override {
    PackedNode* packed = Packed(node);
    if (!packed) return;
    const std::string key(name.GetData(), name.GetSize());
    const std::string bytes(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    log.push_back("SetAttribute " + key);
    for (PackedNode::Attribute& attribute : packed->attributes)
      if (attribute.type == type && attribute.name == key) {
        attribute.value = bytes;
        return packed->Notify(File::PropertySet::kPropertiesChanged);
      }
    // A new attribute goes to the end and is therefore listed last by GetAttributes.
    packed->attributes.push_back({type, key, bytes});
    packed->Notify(File::PropertySet::kPropertiesChanged);
  }
  void Encode(const Data::Dynamic& root, Data::Encoder& encoder) const override {
    // The const is cast away because encoding stores the blob in the node itself.
    if (PackedNode* packed = Packed(const_cast<Data::Dynamic&>(root))) packed->Encode(encoder);
  }
  void Decode(Data::Dynamic& root, Data::Decoder& decoder) const override {
    if (PackedNode* packed = Packed(root)) packed->Decode(decoder);
  }

  // When false, CreateNode returns null, as in a back end that cannot make nodes.
  bool creates = true;
  // One entry per change in the order of the calls, with the attribute's name but not its value.
  // Mutable because the interface's methods are const.
  mutable std::vector<std::string> log;

 private:
  // Null for a node that is no property set; the callers then do nothing or return an empty
  // result.
  static PackedNode* Packed(Data::Dynamic& node) {
    return node.IsA<File::PropertySet>() ? static_cast<PackedNode*>(&node) : nullptr;
  }
  static CStringView View(const std::string& text) {
    return CStringView(text.data(), static_cast<unsigned int>(text.size()));
  }
  static Array<unsigned char> Bytes(const std::string& text) {
    Array<unsigned char> bytes;
    bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                      static_cast<unsigned int>(text.size())));
    return bytes;
  }
};

}  // namespace Vantor::IDE::Testing
