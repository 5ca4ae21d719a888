#include "framework/core/Tokeniser.h"

#include "framework/core/StringHelpers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace Vantor::File::Detail {

namespace {

using Token = Tokeniser::Token;
using Private = Tokeniser::Private;

CharClass ClassOf(char c) noexcept {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < kChar2Type.size() ? kChar2Type[byte] : kClassInvalid;
}

bool IsWordCharacter(char c) noexcept {
  const CharClass type = ClassOf(c);
  return type == kClassLetter || type == kClassDigit;
}

CStringView Span(const char* from, const char* to) noexcept { return {from, static_cast<unsigned int>(to - from)}; }

/// The first c at or after from, or end.
const char* Find(const char* from, const char* end, char c) noexcept {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found ? static_cast<const char*>(found) : end;
}

/// The start of the first "*/" at or after from, or end.
const char* FindEndComment(const char* from, const char* end) noexcept {
  return std::search(from, end, Private::kEndComment, Private::kEndComment + 2);
}

const char* SkipWord(const char* at, const char* end) noexcept {
  while (at < end && IsWordCharacter(*at)) ++at;
  return at;
}

/// Skips digits and points; real tells whether a point was among them.
const char* SkipNumber(const char* at, const char* end, bool& real) noexcept {
  real = false;
  for (; at < end; ++at) {
    if (*at == '.')
      real = true;
    else if (ClassOf(*at) != kClassDigit)
      break;
  }
  return at;
}

/// Control characters and the space surround a comment's text.
bool IsCommentBlank(char c) noexcept { return static_cast<unsigned char>(c) <= 32; }

constexpr char CloserOf(char opener) noexcept {
  switch (opener) {
    case '(':
      return ')';
    case '[':
      return ']';
    case '{':
      return '}';
    default:
      return 0;
  }
}

/// Whether next extends a symbol token that begins with first.
constexpr bool Merges(char first, char next) noexcept {
  switch (next) {
    case '&':
    case '+':
    case '-':
    case '.':
    case ':':
    case '<':
    case '>':
    case '|':
      return first == next;
    case '=':
      return std::strchr("!*+-/<=>", first) != nullptr;
    default:
      return false;
  }
}

/// Sink of the tree form: adds tokens to one scope token.
class TreeBuilder {
 public:
  using Position = Private::Position;

  TreeBuilder(Token& scope, Private::BlockAllocator& tokens, const Tokeniser::Keywords& keywords, bool keepComments)
      : mScope(scope), mTokens(tokens), mKeywords(keywords), mKeepComments(keepComments) {}

  void Symbol(Position at, const char* text) {
    if (Token* last = mScope.GetFirst(); last && last->GetType() == Token::kSymbol) {
      const CStringView written = last->GetText();
      if (written.end() == text && Merges(written[0], *text)) {
        last->Extend();
        return;
      }
    }
    Add(at, Token::kSymbol, {text, 1});
  }
  void Word(Position at, CStringView text) {
    const bool keyword = mKeywords.Search(Key32(text)) != Tokeniser::Keywords::kNotFound;
    Add(at, keyword ? Token::kKeyword : Token::kIdentifier, text);
  }
  void Value(Position at, Token::Type type, CStringView text) { Add(at, type, text); }
  [[noreturn]] void Reference(Position at, CStringView) { Private::Fail(at, Tokeniser::kErrorInvalid); }
  void Preprocessor(Position at, CStringView text) { Add(at, Token::kPreprocessor, text); }
  void Comment(Position at, CStringView text) {
    if (mKeepComments) Add(at, Token::kComment, text);
  }

  TreeBuilder Open(Position at, const char* text) {
    return TreeBuilder(Add(at, Token::kScope, {text, 1}), mTokens, mKeywords, mKeepComments);
  }
  void Close(Position at, char, TreeBuilder& child) {
    child.mScope.SetLine(at.line);
    child.mScope.SetColumn(at.column);
  }

 private:
  Token& Add(Position at, Token::Type type, CStringView text) {
    // Placed rather than heap-owned: a token unlinked from its scope stays
    // in its block until the root lets every block go.
    Token* token = ::new (mTokens.Take(sizeof(Token))) Token(at.line, at.column, type, text);
    mScope.Add(*token);
    return *token;
  }

  Token& mScope;
  Private::BlockAllocator& mTokens;
  const Tokeniser::Keywords& mKeywords;
  bool mKeepComments;
};

/// Sink of the callback form: reports to the handler of one scope and holds
/// the handlers of nested scopes while they are open. Handlers get lines only.
class CallbackDriver {
 public:
  using Position = Private::Position;

  explicit CallbackDriver(Tokeniser::Callbacks& handler) noexcept : mHandler(&handler) {}

  void Symbol(Position at, const char* text) { mHandler->OnSymbol(at.line, {text, 1}); }
  void Word(Position at, CStringView text) { mHandler->OnValue(at.line, Token::kIdentifier, text); }
  void Value(Position at, Token::Type type, CStringView text) { mHandler->OnValue(at.line, type, text); }
  void Reference(Position at, CStringView text) { mHandler->OnValue(at.line, Token::kReference, text); }
  void Preprocessor(Position at, CStringView text) { mHandler->OnPreprocessor(at.line, text); }
  void Comment(Position at, CStringView text) { mHandler->OnComment(at.line, text); }

  CallbackDriver Open(Position at, const char* text) {
    Tokeniser::Callbacks& child = mHandler->OnPush(at.line, *text);
    Private::SetDepth(child, mHandler->GetDepth() + 1);
    return CallbackDriver(child, true);
  }
  void Close(Position at, char closer, CallbackDriver& child) { mHandler->OnPop(at.line, closer, *child.mHandler); }

 private:
  CallbackDriver(Tokeniser::Callbacks& handler, bool) noexcept : mHeld(&handler), mHandler(&handler) {}

  /// Empty for the handler given to Parse, which belongs to the caller.
  Vantor::Reference<Tokeniser::Callbacks, false> mHeld;
  Tokeniser::Callbacks* mHandler;
};

/// The UTF-8 continuation bytes (10xxxxxx) in [from, to): the bytes that
/// begin no character. Eight bytes at a time, as comments and texts can be
/// long: a continuation byte has bit 7 set and bit 6 clear.
unsigned int ContinuationBytes(const char* from, const char* to) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  unsigned int count = 0;
  for (; to - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    count += static_cast<unsigned int>(std::popcount(word & ~(word << 1) & kHighBits));
  }
  for (; from < to; ++from) count += (static_cast<unsigned char>(*from) & 0xC0) == 0x80;
  return count;
}

/// Reads the comment at cursor ("//" or "/*"); a line comment goes to sink.
template <class Sink>
void ReadComment(Private::Cursor& cursor, Sink& sink) {
  const char* from = cursor.at + 2;
  const Private::Position start = cursor.At(cursor.at);
  if (cursor.at[1] == '*') {
    const char* close = FindEndComment(from, cursor.end);
    if (close == cursor.end) Private::Fail(start, Tokeniser::kErrorInvalid);
    cursor.PassText(from, close);
    cursor.at = close + 2;
    return;
  }
  const char* stop = Find(from, cursor.end, '\n');
  if (stop != from) sink.Comment(start, Trim(Span(from, stop), IsCommentBlank));
  cursor.PassText(from, stop);
  cursor.at = stop;
}

template <class Sink>
void ReadQuoted(Private::Cursor& cursor, Sink& sink, Token::Type type) {
  const char quote = *cursor.at;
  const char* from = cursor.at + 1;
  const Private::Position start = cursor.At(cursor.at);
  const char* close = Find(from, cursor.end, quote);
  while (cursor.doubledQuotes && cursor.end - close >= 2 && close[1] == quote)
    close = Find(close + 2, cursor.end, quote);
  // Taking the rest of the text as an empty string would hide a lost quote.
  if (close == cursor.end) Private::Fail(start, Tokeniser::kErrorInvalid);
  sink.Value(start, type, Span(from, close));
  cursor.PassText(from, close);
  cursor.at = close + 1;
}

template <class Sink>
void ReadNumber(Private::Cursor& cursor, Sink& sink) {
  bool real = false;
  const char* stop = SkipNumber(cursor.at, cursor.end, real);
  sink.Value(cursor.At(cursor.at), real ? Token::kReal : Token::kInteger, Span(cursor.at, stop));
  cursor.at = stop;
}

}  // namespace

void Tokeniser::Private::Cursor::PassText(const char* from, const char* to) noexcept {
  for (const char* newline = Find(from, to, '\n'); newline != to; newline = Find(from, to, '\n')) {
    NewLine(newline + 1);
    from = newline + 1;
  }
  continuations += ContinuationBytes(from, to);
}

void Tokeniser::Private::Fail(Position position, const char* message) {
  throw Error(position.line, CString(message), position.column);
}

template <class Sink>
void Tokeniser::Private::ParseScope(Cursor& cursor, Sink& sink, char opener, unsigned int depth) {
  while (cursor.at < cursor.end) {
    const char* at = cursor.at;
    if (*at == '/' && cursor.end - at >= 2 && (at[1] == '*' || at[1] == '/')) {
      ReadComment(cursor, sink);
      continue;
    }
    switch (ClassOf(*at)) {
      case kClassSymbol:
        sink.Symbol(cursor.At(at), at);
        ++cursor.at;
        break;
      case kClassOpener: {
        if (depth == kMaxDepth) Fail(cursor.At(at), kErrorScopeTooDeep);
        Sink child = sink.Open(cursor.At(at), at);
        ++cursor.at;
        ParseScope(cursor, child, *at, depth + 1);
        sink.Close(cursor.At(cursor.at - 1), cursor.at[-1], child);
        break;
      }
      case kClassLetter:
        cursor.at = SkipWord(at, cursor.end);
        sink.Word(cursor.At(at), Span(at, cursor.at));
        break;
      case kClassDigit:
        ReadNumber(cursor, sink);
        break;
      case kClassReference:
        cursor.at = SkipWord(at + 1, cursor.end);
        sink.Reference(cursor.At(at), Span(at + 1, cursor.at));
        break;
      case kClassDoubleQuote:
        ReadQuoted(cursor, sink, Token::kDoubleQuoted);
        break;
      case kClassSingleQuote:
        ReadQuoted(cursor, sink, Token::kSingleQuoted);
        break;
      case kClassPreprocessor:
        cursor.at = Find(at + 1, cursor.end, '\n');
        sink.Preprocessor(cursor.At(at), Span(at + 1, cursor.at));
        cursor.PassText(at + 1, cursor.at);
        break;
      case kClassNewline:
        cursor.NewLine(at + 1);
        ++cursor.at;
        break;
      case kClassBlank:
        ++cursor.at;
        break;
      case kClassCloser:
        if (*at != CloserOf(opener)) Fail(cursor.At(at), kErrorScopeMismatch);
        ++cursor.at;
        return;
      default:
        Fail(cursor.At(at), kErrorInvalid);
    }
  }
  if (opener) Fail(cursor.At(cursor.end), kErrorScopeMismatch);
}

void Tokeniser::Private::BlockAllocator::AddBlock(std::uint64_t size) {
  // Only tokens come here, far smaller than a block; a larger request still
  // gets a block that holds it rather than running past the end.
  const std::uint64_t capacity = size > kBlockSize ? size : kBlockSize;
  if (capacity > Vantor::Detail::ArrayCore::kMaxSize) Vantor::Detail::OutOfMemory(size);
  // Left unwritten: the tokens made in it write every byte they use.
  Array<unsigned char>& block = *mBlocks.Append(Array<unsigned char>(Vantor::Detail::GetGlobalAllocator()));
  block.SetSizeForOverwrite(static_cast<unsigned int>(capacity));
  mCurrent = reinterpret_cast<char*>(block.GetData());
  mEnd = mCurrent + capacity;
}

Reference<Tokeniser::Private::Root> Tokeniser::Parse(CStringView text, bool keepComments) const {
  Reference<Private::Root> root(new (Vantor::Heap(mKeywords.GetAllocator())) Private::Root());
  TreeBuilder builder(*root, root->GetTokenAllocator(), mKeywords, keepComments);
  Private::Cursor cursor(text, mDoubledQuotes);
  Private::ParseScope(cursor, builder, 0, 0);
  return root;
}

void Tokeniser::Parse(CStringView text, Callbacks& handler) const {
  Private::SetDepth(handler, 0);
  CallbackDriver driver(handler);
  Private::Cursor cursor(text, mDoubledQuotes);
  Private::ParseScope(cursor, driver, 0, 0);
}

}  // namespace Vantor::File::Detail
