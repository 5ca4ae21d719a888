#include "framework/core/file/ParseXml.h"

#include "framework/core/StringHelpers.h"

#include <utility>

namespace Vantor::File::Detail {

namespace {

constexpr char kTagStart = '<';
constexpr char kTagEnd = '>';
constexpr char kRecordStart = '#';
constexpr char kLineFeed = '\n';
constexpr char kEndMark = '/';
constexpr char kInstruction = '?';
constexpr char kEquals = '=';
constexpr char kEntityStart = '&';

constexpr const char* kErrorEmptyName = "error";
constexpr const char* kErrorMismatched = "XML mismatched />";
constexpr const char* kErrorTooDeep = "XML nesting too deep";
constexpr CStringView kRecordValue{"value", 5};

/// The scanner's own failure; ParseXml catches it and stops.
struct XmlError {
  const char* message;
};

struct Entity {
  CStringView text;
  char byte;
};

/// The references a value may hold for bytes that would end a tag or a value.
constexpr Entity kEntities[] = {
    {{"&amp;", 5}, '&'}, {{"&lt;", 4}, '<'}, {{"&gt;", 4}, '>'}, {{"&quot;", 6}, '"'}, {{"&apos;", 6}, '\''},
};

/// The position of the first c at or after from, or the size.
unsigned int Find(CStringView text, unsigned int from, char c) noexcept {
  while (from < text.GetSize() && text[from] != c) ++from;
  return from;
}

/// XML's white space: space, tab, line feed and carriage return.
bool IsWhiteSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The position of the first white space at or after from, or the size:
/// where a name or a bare value ends.
unsigned int FindWhiteSpace(CStringView text, unsigned int from) noexcept {
  while (from < text.GetSize() && !IsWhiteSpace(text[from])) ++from;
  return from;
}

unsigned int SkipBlanks(CStringView text, unsigned int from) noexcept {
  while (from < text.GetSize() && IsXmlBlank(text[from])) ++from;
  return from;
}

/// One scan: the open elements and the attributes of the tag being handled.
class XmlParseState {
 public:
  XmlParseState(const XmlNodeFactory& factory, Reference<Object> root) : mFactory(factory) {
    mOpen.Append(std::move(root));
  }

  void Scan(CStringView input) {
    unsigned int at = 0;
    while (at < input.GetSize()) {
      const char c = input[at];
      const bool isTag = c == kTagStart;
      if ((isTag || c == kRecordStart) && at + 1 < input.GetSize()) {
        const char terminator = isTag ? kTagEnd : kLineFeed;
        const unsigned int end = FindTerminator(input, at + 1, terminator);
        if (end < input.GetSize()) {
          Handle(Slice(input, at + 1, end), isTag, terminator);
          at = end + 1;
          continue;
        }
      }
      ++at;
    }
  }

 private:
  /// Once a terminator is missing after some position it is missing after
  /// every later one, so input full of "<" without ">" stays linear.
  unsigned int FindTerminator(CStringView input, unsigned int from, char terminator) {
    bool& missing = terminator == kTagEnd ? mNoTagEnd : mNoLineEnd;
    if (missing) return input.GetSize();
    const unsigned int end = Find(input, from, terminator);
    missing = end == input.GetSize();
    return end;
  }

  void Handle(CStringView content, bool isTag, char terminator) {
    const char first = content.Empty() ? terminator : content[0];
    if (first == kEndMark) return Close();
    if (first == kInstruction || mOpen.Empty()) return;
    if (isTag)
      StartTag(content);
    else
      Record(content);
  }

  void Close() {
    if (mOpen.Empty()) throw XmlError{kErrorMismatched};
    mOpen.Pop();
  }

  void StartTag(CStringView content) {
    bool open = true;
    if (!content.Empty() && content[content.GetSize() - 1] == kEndMark) {
      content = Slice(content, 0, content.GetSize() - 1);
      open = false;
    }
    const unsigned int space = FindWhiteSpace(content, 0);
    if (space == 0 && !content.Empty()) throw XmlError{kErrorEmptyName};
    // The root is on the stack too.
    if (open && mOpen.GetSize() > kMaxXmlDepth) throw XmlError{kErrorTooDeep};
    BeginAttributes();
    if (space < content.GetSize()) ReadAttributes(content, space);
    Report(Slice(content, 0, space), open);
  }

  void Record(CStringView content) {
    const unsigned int space = FindWhiteSpace(content, 0);
    if (space == content.GetSize()) return;
    if (space == 0) throw XmlError{kErrorEmptyName};
    BeginAttributes();
    AddAttribute(kRecordValue, Trim(Slice(content, space + 1, content.GetSize()), IsXmlBlank));
    Report(Slice(content, 0, space), false);
  }

  void ReadAttributes(CStringView content, unsigned int at) {
    const unsigned int size = content.GetSize();
    for (;;) {
      at = SkipBlanks(content, at);
      if (at == size) return;
      const unsigned int equals = Find(content, at, kEquals);
      if (equals == size) return;
      const CStringView name = TrimEnd(Slice(content, at, equals), IsXmlBlank);
      at = SkipBlanks(content, equals + 1);
      if (at == size) return;

      const char quote = content[at];
      if ((quote == '"' || quote == '\'') && at + 1 < size) {
        const unsigned int close = Find(content, at + 1, quote);
        if (close < size) {
          AddAttribute(name, Slice(content, at + 1, close));
          at = close + 1;
          continue;
        }
      }
      const unsigned int space = FindWhiteSpace(content, at);
      if (space == size) return AddAttribute(name, TrimEnd(Slice(content, at, size), IsXmlBlank));
      AddAttribute(name, Slice(content, at, space));
      at = space;
    }
  }

  void BeginAttributes() {
    mAttributes.Clear();
    mDecoded.Clear();
  }

  void AddAttribute(CStringView name, CStringView value) { mAttributes.Append(XmlAttribute(name, Decode(value))); }

  /// value with its references decoded; a copy only when there is one. The
  /// copies live until the next tag.
  CStringView Decode(CStringView value) {
    if (Find(value, 0, kEntityStart) == value.GetSize()) return value;
    CString& decoded = *mDecoded.Append(CString());
    for (unsigned int at = 0; at < value.GetSize();) {
      const Entity* entity = EntityAt(value, at);
      decoded.Append(entity ? entity->byte : value[at]);
      at += entity ? entity->text.GetSize() : 1;
    }
    return decoded.GetView();
  }

  static const Entity* EntityAt(CStringView value, unsigned int at) noexcept {
    if (value[at] != kEntityStart) return nullptr;
    for (const Entity& entity : kEntities)
      if (StartsWith(Slice(value, at, value.GetSize()), entity.text)) return &entity;
    return nullptr;
  }

  void Report(CStringView name, bool open) {
    Reference<Object> node = mFactory(mOpen.GetLast(), name, mAttributes, open);
    if (open) mOpen.Append(std::move(node));
  }

  XmlNodeFactory mFactory;
  Array<Reference<Object>> mOpen;
  XmlAttributes mAttributes;
  /// Decoded values of the current tag; the attribute views point into them.
  Array<CString> mDecoded;
  bool mNoTagEnd = false;
  bool mNoLineEnd = false;
};

}  // namespace

bool ParseXml(ArrayViewOfType<const unsigned char> bytes, const XmlNodeFactory& factory, Reference<Object> root) {
  if (bytes.Empty()) return true;
  XmlParseState state(factory, std::move(root));
  try {
    state.Scan(CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
  } catch (const XmlError&) {
    // Tolerant by design: what was built so far stays, and nobody is told.
  }
  return true;
}

}  // namespace Vantor::File::Detail
