#pragma once

#include "framework/core/file/PropertySheetErrorRecord.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/PropertySheetFormatImpl.h"
#include "framework/core/file/PropertySheetText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Helpers of the property-sheet tests: reading and writing text, the errors
// a read reports, and a tree described as one line of text.

namespace Vantor::File::PropertySheet::Testing {

inline std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// Keeps every error record as "message@line".
class ErrorLog final : public ErrorHandler {
 public:
  void OnError(ArrayViewOfType<const unsigned char> bytes) const override {
    ErrorRecord record;
    if (!ErrorRecord::Decode(bytes, record)) {
      errors.push_back("bad record");
      return;
    }
    errors.push_back(Text(record.message) + "@" + std::to_string(record.line));
  }

  mutable std::vector<std::string> errors;
};

/// Reads text into root; "" when it succeeds, else the errors reported.
inline std::string Read(const FormatImpl& format, Data::Dynamic& root, const std::string& text) {
  ErrorLog log;
  const bool read = format.OnUnpack(
      {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())}, root, log);
  std::string errors;
  for (const std::string& error : log.errors) errors += (errors.empty() ? "" : " ") + error;
  if (read != errors.empty()) errors += " (result disagrees with the errors)";
  return errors;
}

inline std::string Write(const FormatImpl& format, Data::Dynamic& root) {
  Array<unsigned char> bytes;
  bytes.Append(static_cast<unsigned char>('x'));
  const bool packed = format.OnPack(root, bytes);
  std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  return packed ? text : "pack failed: " + text;
}

/// A fresh heap root, as readers of sheets usually get.
inline Reference<Data::Dynamic> NewRoot() { return Reference<Data::Dynamic>(new (Vantor::Heap{}) Data::Dynamic()); }

/// Describes a tree as one line: the entries in address order, each as
/// name, a kind mark and the value; objects in braces. Names come from
/// names (a key map); ordered keys show as #n, or as keymap+n in a root.
class Describer {
 public:
  explicit Describer(Data::Dynamic* names) : mNames(names) {}

  /// Entries are sorted by their text: type indexes, and so the address
  /// order, differ between builds.
  std::string Node(Data::Dynamic& node, bool skipKeyMap = true) {
    std::vector<std::string> parts;
    for (const auto& entry : node.GetEntries()) {
      const Address address = entry.key;
      if (skipKeyMap && address.GetKey() == kKeyMapKey &&
          (address.GetTypeIndex() == RunTimeTypeIndex<Data::Dynamic>::value ||
           address.GetTypeIndex() == RunTimeTypeIndex<Reference<Data::Dynamic>>::value))
        continue;
      parts.push_back(Name(address.GetKey()) + Value(address.GetTypeIndex(), *entry.value));
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
    return out;
  }

 private:
  std::string Name(Key32 key) {
    const CStringView name = mNames ? Format::GetString(*mNames, key) : CStringView();
    if (!name.Empty()) return Text(name);
    const unsigned int offset = key.GetValue() - kKeyMapKey.GetValue();
    if (offset == 0) return "keymap";
    if (offset < 100) return "keymap+" + std::to_string(offset);
    if (key.GetValue() < 100) return "#" + std::to_string(key.GetValue());
    CString hex("$");
    AppendKeyHex(hex, key);
    return Text(hex);
  }

  template <class T>
  static bool Is(unsigned int type) {
    return type == RunTimeTypeIndex<ObjectOf<T>>::value;
  }
  template <class T>
  static const T& As(Object& value) {
    return static_cast<ObjectOf<T>&>(value).GetValue();
  }
  static std::string Float(float value) {
    if (std::isnan(value)) return "nan";
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
  }
  static std::string Bytes(const Array<unsigned char>& bytes) {
    std::string out = "0x";
    char hex[3];
    for (unsigned char byte : bytes) {
      std::snprintf(hex, sizeof hex, "%02x", byte);
      out += hex;
    }
    return out;
  }
  template <class T, class Show>
  static std::string List(const Array<T>& values, Show show) {
    std::string out = "[";
    for (const T& value : values) out += (out.size() > 1 ? "," : "") + show(value);
    return out + "]";
  }

  std::string Value(unsigned int type, Object& value) {
    const auto quoted = [](const CString& text) { return "\"" + Text(text) + "\""; };
    if (type == 0) return "=null";
    if (type == RunTimeTypeIndex<Data::Dynamic>::value) return "{" + Node(static_cast<Data::Dynamic&>(value)) + "}";
    if (Is<CString>(type)) return "=" + quoted(As<CString>(value));
    if (Is<Array<CString>>(type)) return "=s" + List(As<Array<CString>>(value), quoted);
    if (Is<Array<Reference<Data::Dynamic>>>(type))
      return "=n" + List(As<Array<Reference<Data::Dynamic>>>(value),
                         [this](const Reference<Data::Dynamic>& node) { return "{" + Node(*node) + "}"; });
    if (Is<int>(type)) return "=" + std::to_string(As<int>(value)) + "i";
    if (Is<Array<int>>(type)) return "=i" + List(As<Array<int>>(value), [](int v) { return std::to_string(v); });
    if (Is<float>(type)) return "=" + Float(As<float>(value)) + "f";
    if (Is<Array<float>>(type)) return "=f" + List(As<Array<float>>(value), Float);
    if (Is<Key32>(type)) return "=k" + std::to_string(As<Key32>(value).GetValue());
    if (Is<Array<Key32>>(type))
      return "=k" + List(As<Array<Key32>>(value), [](Key32 key) { return std::to_string(key.GetValue()); });
    if (Is<Array<unsigned char>>(type)) return "=" + Bytes(As<Array<unsigned char>>(value));
    if (Is<Array<Array<unsigned char>>>(type)) return "=b" + List(As<Array<Array<unsigned char>>>(value), Bytes);
    if (Is<bool>(type)) return As<bool>(value) ? "=true" : "=false";
    return "=?";
  }

  Data::Dynamic* mNames;
};

/// The description of a root read from a sheet, key map left out.
inline std::string Describe(Data::Dynamic& root) { return Describer(Format::GetKeyMap(root)).Node(root); }

}  // namespace Vantor::File::PropertySheet::Testing
