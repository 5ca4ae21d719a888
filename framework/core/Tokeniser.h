#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Node.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"

#include <array>
#include <cstdint>

// The lexer behind the framework's text formats and the script language.
//
// Token rules, tried at each position in this order (texts are views into the
// caller's text, never copies; "line" is the zero-based line counter, the
// tree form's "column" the zero-based count of characters, UTF-8 sequences
// and tabs one each, from the line's start to the token's):
//
//   //text         line comment up to LF or the end; the LF stays. An empty
//                  text reports nothing, otherwise it is trimmed of bytes
//                  0-32 and reported as kComment (tree: only when kept).
//   /* ... */      block comment; nothing is reported. No "*/": "error".
//   ! % & * + , - . / : ; < = > ? @ ^ | ~
//                  kSymbol, one character (tree: merged operators, below)
//   ( [ {          kScope; the scope's tokens are its children. A scope
//                  token's line becomes that of its closing bracket.
//   ) ] }          ends the scope opened by the matching bracket; at the top
//                  level or after another opener: "scope mismatch"
//   A-Z a-z _      kIdentifier: letters, digits and "_"; tree: kKeyword when
//                  its key is in the keyword set
//   0-9            kInteger: digits; kReal: digits and "." holding a "."
//                  ("1.2.3" and "1." are reals; "-" and a leading "." are symbols)
//   $name          kReference: the letters, digits and "_" after "$" (may be
//                  empty); callback form only, the tree form fails with "error"
//   "text" 'text'  kDoubleQuoted, kSingleQuoted: the bytes between the quotes,
//                  no escapes, may span lines. No closing quote: "error".
//                  With doubled quotes on, two quotes of the text's own kind
//                  in a row stand for one and do not end it (the text keeps
//                  both; its reader halves them).
//   #text          kPreprocessor: the rest of the line, untrimmed (a CR before
//                  the LF belongs to it); the LF stays
//   LF             the line counter advances
//   space TAB CR   skipped, so CR LF counts one line and a lone CR none
//   anything else  "error" (controls, "\", "`", DEL, bytes 128-255)
//
// Every LF advances the line counter, also inside block comments and quoted
// texts: a token's line is the line an editor shows it on.
// The end of the text inside an open scope is a "scope mismatch"; opening
// more than kMaxDepth scopes at once is "scope too deep".
//
// Operator merging (tree form only): a symbol directly after a kSymbol token
// that is the newest child of the scope extends it when
//
//   new character   the previous token begins with
//   & + - . : < > | the same character
//   =               one of ! * + - / < = >
//
// so <<= >>= ... === !== each make one token, while -> %= &= ^= |= ~= stay two.

namespace Vantor::File::Detail {

/// The role of a 7-bit code in the token rules above. Class 1 is never used.
enum CharClass : unsigned char {
  kClassInvalid = 0,
  kClassSymbol = 2,
  kClassOpener = 3,
  kClassLetter = 4,
  kClassDigit = 5,
  kClassReference = 6,
  kClassDoubleQuote = 7,
  kClassSingleQuote = 8,
  kClassPreprocessor = 9,
  kClassNewline = 10,
  kClassBlank = 11,
  kClassCloser = 12,
};

using TokenTable = std::array<CharClass, 128>;

/// Fills table with the class of every 7-bit code; returns true.
constexpr bool InitaliseTokenTable(TokenTable& table) noexcept {
  const auto assign = [&table](const char* characters, CharClass type) {
    for (; *characters; ++characters) table[static_cast<unsigned char>(*characters)] = type;
  };
  table.fill(kClassInvalid);
  assign("!%&*+,-./:;<=>?@^|~", kClassSymbol);
  assign("([{", kClassOpener);
  assign(")]}", kClassCloser);
  assign("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_", kClassLetter);
  assign("0123456789", kClassDigit);
  assign("$", kClassReference);
  assign("\"", kClassDoubleQuote);
  assign("'", kClassSingleQuote);
  assign("#", kClassPreprocessor);
  assign("\n", kClassNewline);
  assign(" \t\r", kClassBlank);
  return true;
}

/// Built at compile time, so no parse can run before it is ready.
inline constexpr TokenTable kChar2Type = [] {
  TokenTable table{};
  InitaliseTokenTable(table);
  return table;
}();

/// Cuts a byte text into tokens, either as a tree (Parse with a flag) or as
/// calls on a Callbacks handler per scope (Parse with a handler).
///
/// Malformed text throws an Error (line, message); the message is one of
/// kErrorInvalid, kErrorScopeMismatch and kErrorScopeTooDeep. Parse is const
/// and keeps its state in the call, so threads may share a tokeniser as long
/// as nobody changes the keyword set meanwhile.
class Tokeniser : public Object {
  VANTOR_OBJECT_CLASS(Tokeniser, Object, "File::Detail::Tokeniser")
 public:
  struct Private;

  /// What every failure throws: the zero-based line, the message and the
  /// zero-based column of the character that failed (of the opener for a
  /// comment, quote or scope that never closes).
  using Error = Tuple<unsigned int, CString, unsigned int>;
  using Keywords = Sequence<Key32, Vantor::Detail::Null, StandardCompare, true>;

  static constexpr char kErrorInvalid[] = "error";
  static constexpr char kErrorScopeMismatch[] = "scope mismatch";
  static constexpr char kErrorScopeTooDeep[] = "scope too deep";

  /// Open scopes allowed at once. The scan recurses per scope and so do the
  /// walks over a tree (its release included); this bounds their stack use
  /// far above anything a sheet or a script nests.
  static constexpr unsigned int kMaxDepth = 256;

  /// One token of the tree: an item of its parent's child list and the head
  /// of its own (only the root and scope tokens have children, in text order).
  /// Tokens live in their root's memory: never keep one past its root.
  class Token : public Node<Token> {
    VANTOR_OBJECT_CLASS(Token, Object, "File::Detail::Tokeniser::Token")
   public:
    enum Type : unsigned char {
      kRoot = 0,
      kKeyword = 1,
      kSymbol = 2,
      kScope = 3,
      kIdentifier = 4,
      kInteger = 5,
      kReal = 6,
      kReference = 7,
      kSingleQuoted = 8,
      kDoubleQuoted = 9,
      kPreprocessor = 10,
      kComment = 11,
    };

    /// A root-typed token with empty text on line 0.
    Token() noexcept = default;
    Token(unsigned int line, unsigned int column, Type type, CStringView text) noexcept
        : mLine(line), mColumn(column), mType(type), mText(text), mKey(text) {}

    unsigned int GetLine() const noexcept { return mLine; }
    /// A scope token's is that of its closing bracket, as its line.
    unsigned int GetColumn() const noexcept { return mColumn; }
    Type GetType() const noexcept { return mType; }
    CStringView GetText() const noexcept { return mText; }
    Key32 GetKey() const noexcept { return mKey; }

    void SetLine(unsigned int line) noexcept { mLine = line; }
    void SetColumn(unsigned int column) noexcept { mColumn = column; }
    void SetType(Type type) noexcept { mType = type; }
    /// Also sets the key to that of the text.
    void SetText(CStringView text) noexcept {
      mText = text;
      mKey = Key32(text);
    }
    void SetKey(Key32 key) noexcept { mKey = key; }
    /// Takes in the byte after the text (the text is a view of the parsed
    /// text). The key grows by one step rather than hashing the text again,
    /// so a run of merged symbols costs its length, not its square.
    void Extend() noexcept {
      mKey = Key32(Vantor::Detail::KeyHash::Add(mKey.GetValue(), mText.end()[0]));
      mText = {mText.GetData(), mText.GetSize() + 1};
    }

   private:
    unsigned int mLine = 0;
    unsigned int mColumn = 0;
    Type mType = kRoot;
    CStringView mText;
    Key32 mKey;
  };

  /// The handler of one open scope in the callback form. Every text is a
  /// view into the parsed text.
  class Callbacks : public Object {
    VANTOR_OBJECT_CLASS(Callbacks, Object, "File::Detail::Tokeniser::Callbacks")
   public:
    /// The handler for the scope that opens here. The scan retains it until
    /// the scope has closed, so a fresh heap handler that nobody else holds
    /// dies then; returning an existing handler is allowed.
    virtual Callbacks& OnPush(unsigned int line, char opener) = 0;
    /// Called on the enclosing scope's handler after child's scope closed.
    virtual void OnPop(unsigned int line, char closer, Callbacks& child) = 0;
    virtual void OnPreprocessor(unsigned int line, CStringView text) = 0;
    virtual void OnComment(unsigned int line, CStringView text) = 0;
    /// An identifier, number, reference or quoted text.
    virtual void OnValue(unsigned int line, Token::Type type, CStringView text) = 0;
    /// text is exactly one character; the callback form never merges.
    virtual void OnSymbol(unsigned int line, CStringView text) = 0;

    /// 0 for the handler given to Parse, one more per scope below it.
    unsigned int GetDepth() const noexcept { return mDepth; }

   private:
    friend struct Tokeniser::Private;

    unsigned int mDepth = 0;
  };

  /// The implementation's own types; callers meet only Root, as a Token.
  struct Private {
    /// Bump allocator of one tree's tokens: blocks of kBlockSize bytes from
    /// the standard allocator, all freed together when the root dies.
    class BlockAllocator final : public Vantor::Detail::Allocator {
      VANTOR_OBJECT_CLASS(BlockAllocator, Vantor::Detail::Allocator, "File::Detail::Tokeniser::Private::BlockAllocator")
     public:
      static constexpr unsigned int kBlockSize = 0x7000;

      BlockAllocator() : mBlocks(Vantor::Detail::GetGlobalAllocator()) {}

      void* Allocate(std::uint64_t size, Vantor::Detail::AllocInfo) override { return Take(size); }
      /// The next size bytes, without the virtual call.
      void* Take(std::uint64_t size) {
        if (size > static_cast<std::uint64_t>(mEnd - mCurrent)) AddBlock(size);
        void* at = mCurrent;
        mCurrent += size;
        return at;
      }
      /// Tokens are never freed one by one.
      void OnFree(void*) override {}

      unsigned int GetBlockCount() const noexcept { return mBlocks.GetSize(); }

     private:
      void AddBlock(std::uint64_t size);

      Array<Array<unsigned char>> mBlocks;
      char* mCurrent = nullptr;
      char* mEnd = nullptr;
    };

    /// The root of a tree (type kRoot, line 0, empty text), owner of the
    /// memory of every token below it.
    class Root final : public Token {
      VANTOR_OBJECT_CLASS(Root, Token, "File::Detail::Tokeniser::Private::Root")
     public:
      Root() = default;
      /// Lets the tokens go with their blocks: none holds anything but links
      /// into the same blocks, so none is destroyed one by one.
      ~Root() override { Abandon(); }

      BlockAllocator& GetTokenAllocator() noexcept { return mTokens; }

     private:
      BlockAllocator mTokens;
    };

    /// A place in the text: line and column as the rules above count them.
    struct Position {
      unsigned int line;
      unsigned int column;
    };

    /// The position of one scan. Bytes of 128 and up stand only in comments,
    /// quoted texts and preprocessor lines (anywhere else they fail), so a
    /// column is the bytes since the line's start less the UTF-8
    /// continuation bytes of those texts, counted once as each is passed.
    struct Cursor {
      Cursor(CStringView text, bool doubledQuotes) noexcept
          : at(text.begin()), end(text.end()), lineStart(text.begin()), doubledQuotes(doubledQuotes) {}

      /// The position of from, on the current line and past every text
      /// passed on it.
      Position At(const char* from) const noexcept {
        return {line, static_cast<unsigned int>(from - lineStart) - continuations};
      }
      /// Passes [from, to), a comment's, a quoted or a preprocessor text:
      /// its LFs and its continuation bytes.
      void PassText(const char* from, const char* to) noexcept;
      /// The next line begins at start.
      void NewLine(const char* start) noexcept {
        ++line;
        lineStart = start;
        continuations = 0;
      }

      const char* at;
      const char* end;
      unsigned int line = 0;
      const char* lineStart;
      /// UTF-8 continuation bytes between lineStart and at.
      unsigned int continuations = 0;
      bool doubledQuotes;
    };

    static constexpr char kEndComment[] = "*/";

    [[noreturn]] static void Fail(Position position, const char* message);

    /// Scans the content of the scope opened by opener (0 for the top level)
    /// up to and including its closing bracket, reporting tokens to sink.
    template <class Sink>
    static void ParseScope(Cursor& cursor, Sink& sink, char opener, unsigned int depth);

    static void SetDepth(Callbacks& handler, unsigned int depth) noexcept { handler.mDepth = depth; }
  };

  /// A tokeniser whose keyword set lives on allocator (as do the roots it
  /// makes); the set starts empty.
  explicit Tokeniser(Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator())
      : mKeywords(allocator) {}

  /// Makes identifiers with this key keyword tokens in the tree form; each
  /// key is kept once.
  void AddKeyword(Key32 key) { mKeywords.Retrieve(key); }
  bool IsKeyword(Key32 key) const { return mKeywords.Search(key) != Keywords::kNotFound; }
  const Keywords& GetKeywords() const noexcept { return mKeywords; }

  /// Lets a quoted text hold its own quote, written twice ("a""b" is one
  /// text that reads a"b once halved). Off by default, for the script
  /// language. Text written before the rule existed reads the same with it
  /// on: no writer ever put its quote inside a quoted text (the text would
  /// have ended there), a quoted text right behind one of the same kind, or
  /// a third quote right behind an empty text, so a pair of quotes inside a
  /// quoted text never occurred.
  void SetDoubledQuotes(bool on) noexcept { mDoubledQuotes = on; }
  bool HasDoubledQuotes() const noexcept { return mDoubledQuotes; }

  /// The token tree of text; line comments leave tokens only with
  /// keepComments. The tokens view text, which must outlive the tree.
  Reference<Private::Root> Parse(CStringView text, bool keepComments) const;
  /// Drives handler (depth 0) and the handlers it hands out over text. What
  /// they did before a failure stays done.
  void Parse(CStringView text, Callbacks& handler) const;

 private:
  Keywords mKeywords;
  bool mDoubledQuotes = false;
};

}  // namespace Vantor::File::Detail
