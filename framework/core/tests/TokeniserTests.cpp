/*
 * Compares the tokens cut from short texts with one-line descriptions, for the two forms of Parse.
 * The tree form returns a root that owns the tokens; the callback form calls a handler and asks it
 * for a new handler at each opened scope. Both count lines from 0 and throw the same error for
 * malformed text, so many tables run through both. They differ in that the tree form merges
 * operators, knows keywords and refuses references. Tokens view the parsed text, which must stay
 * alive while they are read.
 */
#include "framework/core/Tokeniser.h"

#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::File::Detail {
namespace {

using Testing::CountingAllocator;
using Token = Tokeniser::Token;

// Indexed by the token type, so the order here has to follow that enumeration.
const char* const kTypeNames[] = {"root", "keyword", "sym",    "scope",  "ident", "int",
                                  "real", "ref",     "single", "double", "pre",   "comment"};

std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

std::string Describe(const Token& token) {
  std::string out =
      std::string(kTypeNames[token.GetType()]) + ":" + Text(token.GetText()) + "@" + std::to_string(token.GetLine());
  if (token.GetType() != Token::kScope) return out;
  out += "[";
  for (const Token& child : token) out += (out.back() == '[' ? "" : " ") + Describe(child);
  return out + "]";
}

std::string DescribeChildren(const Token& root) {
  std::string out;
  for (const Token& child : root) out += (out.empty() ? "" : " ") + Describe(child);
  return out;
}

/// The failure a parse throws, as "message@line"; "none" when it succeeds.
template <class Parse>
std::string FailureOf(Parse parse) {
  try {
    parse();
  } catch (const Tokeniser::Error& error) {
    return Text(error.Get<1>()) + "@" + std::to_string(error.Get<0>());
  }
  return "none";
}

/// The tokens of the tree form, or the failure.
std::string ParseTree(CStringView text, bool keepComments = false) {
  std::string tokens;
  // The tokens are described inside the call because the root, a temporary, is released as soon as
  // that statement ends.
  const std::string failure = FailureOf([&] { tokens = DescribeChildren(*Tokeniser().Parse(text, keepComments)); });
  return failure == "none" ? tokens : "fails with " + failure;
}

std::string TreeFailure(CStringView text) {
  return FailureOf([&] { Tokeniser().Parse(text, true); });
}

/// Logs every call of the callback form into one shared text; nested
/// handlers are new heap objects on the given allocator.
class Recorder final : public Tokeniser::Callbacks {
 public:
  // Log and allocator are held by reference and passed on to nested handlers, so both must outlive
  // the parse.
  Recorder(std::string& log, Vantor::Detail::Allocator& allocator) : mLog(log), mAllocator(allocator) {}

  Callbacks& OnPush(unsigned int line, char opener) override {
    Log("push", std::string(1, opener), line);
    // The tokeniser releases this object when the scope closes or the parse fails; the tests check
    // that through the allocator's live count.
    return *new (Vantor::Heap(mAllocator)) Recorder(mLog, mAllocator);
  }
  void OnPop(unsigned int line, char closer, Callbacks& child) override {
    Log("pop", std::string(1, closer), line);
    // The child still exists at this point, so its depth can be read. The recorder does not set
    // the depth itself: in "([{}])" the pops report 3, 2 and 1.
    mLog += "/" + std::to_string(child.GetDepth());
  }
  void OnPreprocessor(unsigned int line, CStringView text) override { Log("pre", Text(text), line); }
  void OnComment(unsigned int line, CStringView text) override { Log("comment", Text(text), line); }
  void OnValue(unsigned int line, Token::Type type, CStringView text) override {
    Log(kTypeNames[type], Text(text), line);
  }
  void OnSymbol(unsigned int line, CStringView text) override { Log("sym", Text(text), line); }

 private:
  void Log(const char* kind, const std::string& text, unsigned int line) {
    mLog += (mLog.empty() ? "" : " ") + std::string(kind) + ":" + text + "@" + std::to_string(line);
  }

  std::string& mLog;
  Vantor::Detail::Allocator& mAllocator;
};

std::string ParseCalls(CStringView text) {
  std::string log;
  CountingAllocator allocator;
  // The top handler lives on the stack, so the allocator counts just the nested ones.
  Recorder top(log, allocator);
  Tokeniser().Parse(text, top);
  EXPECT_EQ(allocator.live, 0u) << "handlers of closed scopes are released";
  return log;
}

std::string CallbackFailure(CStringView text) {
  std::string log;
  CountingAllocator allocator;
  Recorder top(log, allocator);
  return FailureOf([&] { Tokeniser().Parse(text, top); });
}

struct Case {
  const char* text;
  const char* tokens;
};

TEST(Tokeniser, CharacterClassesFollowTheTokenRules) {
  const struct {
    const char* characters;
    CharClass type;
  } classes[] = {
      {"!%&*+,-./:;<=>?@^|~", kClassSymbol},
      {"([{", kClassOpener},
      {")]}", kClassCloser},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_", kClassLetter},
      {"0123456789", kClassDigit},
      {"$", kClassReference},
      {"\"", kClassDoubleQuote},
      {"'", kClassSingleQuote},
      {"#", kClassPreprocessor},
      {"\n", kClassNewline},
      {" \t\r", kClassBlank},
      {"\\`\x7f\x01\x0b\x0c\x1f", kClassInvalid},
  };
  // The loop proves that the listed characters have their class; comparing the two totals proves
  // the reverse, that no other code has a valid one. This needs each character to be listed once.
  std::size_t listed = 0;
  for (const auto& entry : classes) {
    for (const char* c = entry.characters; *c; ++c)
      EXPECT_EQ(kChar2Type[static_cast<unsigned char>(*c)], entry.type) << *c;
    if (entry.type != kClassInvalid) listed += std::strlen(entry.characters);
  }
  EXPECT_EQ(kChar2Type[0], kClassInvalid);
  std::size_t classified = 0;
  for (CharClass type : kChar2Type) classified += type != kClassInvalid;
  EXPECT_EQ(classified, listed) << "no code outside the rules has a class";
}

TEST(Tokeniser, TreeFormCutsTextIntoTokens) {
  // A number takes further dots and digits but does not start with a dot: "1.2.3" is one real and
  // ".5" is a symbol and an integer. A minus stays a symbol, a letter ends a number, and a
  // backslash before the closing quote does not escape it.
  const Case cases[] = {
      {"", ""},
      {"a/b", "ident:a@0 sym:/@0 ident:b@0"},
      {"a /", "ident:a@0 sym:/@0"},
      {"/**/b", "ident:b@0"},
      {"/* a // b */c", "ident:c@0"},
      {"_a1 Zz_9 9z", "ident:_a1@0 ident:Zz_9@0 int:9@0 ident:z@0"},
      {"-5", "sym:-@0 int:5@0"},
      {"1.2.3 1. 42 .5 0", "real:1.2.3@0 real:1.@0 int:42@0 sym:.@0 int:5@0 int:0@0"},
      {"'abc' \"x y\"", "single:abc@0 double:x y@0"},
      {"\"a'b\" '\"' '' \"\"", "double:a'b@0 single:\"@0 single:@0 double:@0"},
      {"'a\\' \"\x80\xff\"", "single:a\\@0 double:\x80\xff@0"},
      {"#propertysheet\r\nx", "pre:propertysheet\r@0 ident:x@1"},
      {"#\n# a // b", "pre:@0 pre: a // b@1"},
      {"a\r\nb\nc\rd", "ident:a@0 ident:b@1 ident:c@2 ident:d@2"},
      {"{\n}", "scope:{@1[]"},
      {"f(a, [1]) {\nx}", "ident:f@0 scope:(@0[ident:a@0 sym:,@0 scope:[@0[int:1@0]] scope:{@1[ident:x@1]"},
      {"a\t;", "ident:a@0 sym:;@0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTree(c.text), c.tokens) << c.text;
}

TEST(Tokeniser, TreeFormMergesOperators) {
  // Symbols merge when they touch and form an accepted pair, and the run may grow: "<<" takes a
  // following "=". The characters of "->" and "%=" stay apart. A blank, a comment, a newline or a
  // scope boundary between two symbols also keeps them apart, as the last rows show.
  const Case cases[] = {
      {"&& ++ -- .. :: << >> ||", "sym:&&@0 sym:++@0 sym:--@0 sym:..@0 sym:::@0 sym:<<@0 sym:>>@0 sym:||@0"},
      {"!= *= += -= /= <= == >=", "sym:!=@0 sym:*=@0 sym:+=@0 sym:-=@0 sym:/=@0 sym:<=@0 sym:==@0 sym:>=@0"},
      {"a <<= b", "ident:a@0 sym:<<=@0 ident:b@0"},
      {">>= ... === !== &&&", "sym:>>=@0 sym:...@0 sym:===@0 sym:!==@0 sym:&&&@0"},
      {"-> =-", "sym:-@0 sym:>@0 sym:=@0 sym:-@0"},
      {"%= &= ^= |= ~=", "sym:%@0 sym:=@0 sym:&@0 sym:=@0 sym:^@0 sym:=@0 sym:|@0 sym:=@0 sym:~@0 sym:=@0"},
      {";; ,, ?? @@", "sym:;@0 sym:;@0 sym:,@0 sym:,@0 sym:?@0 sym:?@0 sym:@@0 sym:@@0"},
      {"+ + +/**/+", "sym:+@0 sym:+@0 sym:+@0 sym:+@0"},
      {"+\n+", "sym:+@0 sym:+@1"},
      {"(+)+ (+ +)", "scope:(@0[sym:+@0] sym:+@0 scope:(@0[sym:+@0 sym:+@0]"},
      {"=(=)", "sym:=@0 scope:(@0[sym:=@0]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTree(c.text), c.tokens) << c.text;
}

TEST(Tokeniser, TreeFormKeepsLineCommentsOnlyWhenAsked) {
  // The kept text is trimmed at both ends. With nothing between the slashes and the line end no
  // token is made, but one blank there is enough for an empty comment.
  const struct {
    const char* text;
    const char* kept;
    const char* dropped;
  } cases[] = {
      {"a // note \nb", "ident:a@0 comment:note@0 ident:b@1", "ident:a@0 ident:b@1"},
      {"//\nb", "ident:b@1", "ident:b@1"},
      {"//", "", ""},
      {"// \n", "comment:@0", ""},
      {"//\t x y\r\n", "comment:x y@0", ""},
      {"{// in\n}", "scope:{@1[comment:in@0]", "scope:{@1[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTree(c.text, true), c.kept) << c.text;
    EXPECT_EQ(ParseTree(c.text, false), c.dropped) << c.text;
  }
}

TEST(Tokeniser, KeywordsAreFoundByKey) {
  Tokeniser tokeniser;
  tokeniser.AddKeyword(Key32("if"));
  tokeniser.AddKeyword(Key32("else"));
  tokeniser.AddKeyword(Key32("if"));
  EXPECT_EQ(tokeniser.GetKeywords().GetSize(), 2u);
  EXPECT_TRUE(tokeniser.IsKeyword(Key32("else")));
  // The whole identifier has to match, so "iffy" stays an identifier, and quoted text does not
  // become a keyword.
  EXPECT_EQ(DescribeChildren(*tokeniser.Parse("if iffy {else} 'if'", false)),
            "keyword:if@0 ident:iffy@0 scope:{@0[keyword:else@0] single:if@0");
  // The callback form has no keywords.
  std::string log;
  CountingAllocator allocator;
  Recorder top(log, allocator);
  tokeniser.Parse("if", top);
  EXPECT_EQ(log, "ident:if@0");
}

TEST(Tokeniser, TokensViewTheTextAndCarryTheKeyOfIt) {
  const char text[] = "x <<= ( 'q\xe9' ) #p";
  Reference<Tokeniser::Private::Root> root = Tokeniser().Parse(text, false);
  EXPECT_EQ(root->GetType(), Token::kRoot);
  EXPECT_EQ(root->GetKey(), Key32());
  EXPECT_EQ(root->GetText().GetSize(), 0u);
  EXPECT_EQ(root->GetCount(), 4u);
  // The last offset is 16 and not 15 because a preprocessor text starts behind its "#". The merged
  // operator starts at its first character, 2.
  const unsigned int offsets[] = {0, 2, 6, 16};
  unsigned int index = 0;
  for (const Token& token : *root) {
    EXPECT_EQ(token.GetText().GetData(), text + offsets[index++]);
    EXPECT_EQ(token.GetKey(), Key32(token.GetText())) << Text(token.GetText());
  }
  const Token& scope = *root->GetLast()->GetPrevious()->GetPrevious();
  EXPECT_EQ(scope.GetKey().GetValue(), 177613u) << "a scope's key is that of its opener";
  EXPECT_EQ(scope.GetLast()->GetText().GetData(), text + 9) << "a quoted text starts inside the quote";
}

TEST(Tokeniser, AMergedRunOfAnyLengthIsOneTokenKeyedByItsText) {
  // The merge used to hash the whole run again per character: 80,000 "+"
  // took seconds.
  const std::string run(200000, '+');
  // The letter keeps the two runs apart, so three tokens come out of 200,005 characters.
  const std::string text = run + "x" + std::string(3, '<') + "=";
  Reference<Tokeniser::Private::Root> root = Tokeniser().Parse(CStringView(text.c_str()), false);
  std::vector<std::string> texts;
  for (const Token& token : *root) {
    texts.push_back(Text(token.GetText()));
    EXPECT_EQ(token.GetKey(), Key32(token.GetText())) << texts.back().substr(0, 8);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{run, "x", "<<<="}));
}

TEST(Tokeniser, CallbackFormReportsEveryCharacterAndScope) {
  // Symbols arrive one by one here: "<<=" makes three calls. A pop carries the line of the closer
  // and then the depth of the closed handler. A lone "$" is a reference with empty text, and block
  // comments are skipped while line comments are reported without asking.
  const Case cases[] = {
      {"", ""},
      {"a <<= b", "ident:a@0 sym:<@0 sym:<@0 sym:=@0 ident:b@0"},
      {"-1.5 2", "sym:-@0 real:1.5@0 int:2@0"},
      {"x: {\n y: 'v';\n}", "ident:x@0 sym::@0 push:{@0 ident:y@1 sym::@1 single:v@1 sym:;@1 pop:}@2/1"},
      {"([{}])", "push:(@0 push:[@0 push:{@0 pop:}@0/3 pop:]@0/2 pop:)@0/1"},
      {"$abc $ $_9x", "ref:abc@0 ref:@0 ref:_9x@0"},
      {"#propertysheet\n// note\n/* gone */\"t\"", "pre:propertysheet@0 comment:note@1 double:t@2"},
      {"//\n// \n", "comment:@1"},
      {"a\r\n\r\nb", "ident:a@0 ident:b@2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCalls(c.text), c.tokens) << c.text;
}

TEST(Tokeniser, MalformedTextFailsWithMessageAndLine) {
  const Case cases[] = {
      {"}", "scope mismatch@0"},
      {"(]", "scope mismatch@0"},
      {"a\n\n)", "scope mismatch@2"},
      {"[\n)", "scope mismatch@1"},
      {"(", "scope mismatch@0"},
      {"{\n\n", "scope mismatch@2"},
      {"{()", "scope mismatch@0"},
      {"/*/", "error@0"},
      {"x\n/* never closed\n", "error@1"},
      {"\\", "error@0"},
      {"a`", "error@0"},
      {"\n\x7f", "error@1"},
      {"\x01", "error@0"},
      {"\x80", "error@0"},
      {"\n\n@ \xff", "error@2"},
      {"\x0b", "error@0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TreeFailure(c.text), c.tokens) << c.text;
    EXPECT_EQ(CallbackFailure(c.text), c.tokens) << c.text;
  }
  // The length is passed because a literal measured up to its zero byte would end after the "a".
  EXPECT_EQ(TreeFailure(CStringView("a\0b", 3)), "error@0") << "a zero byte is invalid, not an end";
}

TEST(Tokeniser, TreeFormRefusesReferences) {
  const Case cases[] = {{"$abc", "error@0"}, {"$ ", "error@0"}, {"x\n$", "error@1"}};
  for (const Case& c : cases) EXPECT_EQ(TreeFailure(c.text), c.tokens) << c.text;
}

// An unclosed quote used to take the rest of the text as an empty string
// without an error, so a lost quote silently swallowed the rest of a sheet.
TEST(Tokeniser, UnclosedQuoteFailsOnItsLine) {
  const Case cases[] = {
      {"'abc", "error@0"},
      {"a\n\"abc\nmore", "error@1"},
      {"'it\"", "error@0"},
      {"\"", "error@0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TreeFailure(c.text), c.tokens) << c.text;
    EXPECT_EQ(CallbackFailure(c.text), c.tokens) << c.text;
  }
}

// Every newline counts, also inside comments and quotes: the lines used to be
// counted between tokens only, so every error after a block comment of
// several lines named a line above the one in the editor.
TEST(Tokeniser, NewlinesInsideCommentsAndQuotesCountLines) {
  EXPECT_EQ(ParseTree("/*\n\n*/a"), "ident:a@2");
  EXPECT_EQ(ParseTree("\"one\ntwo\" c"), "double:one\ntwo@0 ident:c@1");
  // Three newlines precede "z": one in the quote, one behind it and one in the comment. The quoted
  // token keeps the line it starts on.
  EXPECT_EQ(ParseCalls("'a\r\nb'\n/* x\n*/z"), "single:a\r\nb@0 ident:z@3");
  EXPECT_EQ(TreeFailure("/*\n*/\n}"), "scope mismatch@2");
}

/// Each token of the tree as "text@line:column", scopes with their children.
std::string Positions(const Token& parent) {
  std::string out;
  for (const Token& token : parent) {
    out += (out.empty() ? "" : " ") + Text(token.GetText()) + "@" + std::to_string(token.GetLine()) + ":" +
           std::to_string(token.GetColumn());
    if (token.GetType() == Token::kScope) out += "[" + Positions(token) + "]";
  }
  return out;
}

/// The failure a parse throws, as "message@line:column".
std::string FailurePosition(CStringView text) {
  try {
    Tokeniser().Parse(text, false);
  } catch (const Tokeniser::Error& error) {
    return Text(error.Get<1>()) + "@" + std::to_string(error.Get<0>()) + ":" + std::to_string(error.Get<2>());
  }
  return "none";
}

// Columns count characters: a tab is one, a UTF-8 sequence (in a comment or
// a quote) is one, a CR before the LF changes nothing.
TEST(Tokeniser, TokensKnowTheirColumn) {
  // A quoted token has the column of its quote though its text starts one later, and a scope that
  // of its closer. In the fourth row the quotes, two characters and a blank fill columns 0 to 4,
  // so "z" is at 5; counted in bytes it would be at 8.
  const Case cases[] = {
      {"a b", "a@0:0 b@0:2"},
      {"\tx\t\ty", "x@0:1 y@0:4"},
      {"a\r\n  b\r\n", "a@0:0 b@1:2"},
      {"\"\xC3\xA9\xE2\x82\xAC\" z", "\xC3\xA9\xE2\x82\xAC@0:0 z@0:5"},
      {"/* \xF0\x9F\x8E\xB9 */ k", "k@0:8"},
      {"/* a\n\xC3\xA9 */ k", "k@1:5"},
      {"'a\nbc' d", "a\nbc@0:0 d@1:4"},
      {"f(x,\n  y)", "f@0:0 (@1:3[x@0:2 ,@0:3 y@1:2]"},
      {"a += 1", "a@0:0 +=@0:2 1@0:5"},
      {"#x\n w", "x@0:0 w@1:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Positions(*Tokeniser().Parse(c.text, false)), c.tokens) << c.text;
}

TEST(Tokeniser, FailuresKnowTheirColumn) {
  const Case cases[] = {
      {"ab `", "error@0:3"},
      {"\xC3\xA9", "error@0:0"},
      {"'\xC3\xA9' \x01", "error@0:4"},
      {"x\n  /* open", "error@1:2"},
      {"x = \"open", "error@0:4"},
      {"{ )", "scope mismatch@0:2"},
      {"(\n\t\t", "scope mismatch@1:2"},
      {"a\n  }", "scope mismatch@1:2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailurePosition(c.text), c.tokens) << c.text;
}

Tokeniser DoublingTokeniser() {
  Tokeniser tokeniser;
  tokeniser.SetDoubledQuotes(true);
  return tokeniser;
}

/// The tree form's tokens with doubled quotes on, or the failure.
std::string ParseDoubled(CStringView text) {
  std::string tokens;
  const std::string failure = FailureOf([&] { tokens = DescribeChildren(*DoublingTokeniser().Parse(text, false)); });
  return failure == "none" ? tokens : "fails with " + failure;
}

/// The callback form's calls with doubled quotes on, or the failure.
std::string CallsDoubled(CStringView text) {
  std::string log;
  CountingAllocator allocator;
  Recorder top(log, allocator);
  const std::string failure = FailureOf([&] { DoublingTokeniser().Parse(text, top); });
  return failure == "none" ? log : "fails with " + failure;
}

TEST(Tokeniser, DoubledQuotesStayInsideTheQuotedText) {
  // Both quotes of a pair stay in the text, so a view of the source is enough: of four quotes in a
  // row, the inner two are the text. Just the kind of quote that opened the text pairs up. In the
  // row that ends in two quotes after the letter, the pair counts as content and no closer is
  // left, so the parse fails.
  const Case cases[] = {
      {"\"a\"\"b\"", "double:a\"\"b@0"},
      {"'it''s' x", "single:it''s@0 ident:x@0"},
      {"\"\"\"\"", "double:\"\"@0"},
      {"\"\"\"\"\"\"", "double:\"\"\"\"@0"},
      {"\"say \"\"hi\"\"\";", "double:say \"\"hi\"\"@0 sym:;@0"},
      {"\"a''b\" 'a\"\"b'", "double:a''b@0 single:a\"\"b@0"},
      {"\"\"\n''", "double:@0 single:@1"},
      {"\"a\"\"\nb\" c", "double:a\"\"\nb@0 ident:c@1"},
      {"\"a\"\"", "fails with error@0"},
      {"x\n'''", "fails with error@1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDoubled(c.text), c.tokens) << c.text;
    // The same expected text serves both forms because no row holds operators to merge, scopes or
    // keywords.
    EXPECT_EQ(CallsDoubled(c.text), c.tokens) << c.text;
  }
  EXPECT_EQ(ParseTree("\"a\"\"b\""), "double:a@0 double:b@0") << "off by default";
}

// What was written before the rule holds no pair of quotes inside a quoted
// text, so it must cut into exactly the tokens it always did.
TEST(Tokeniser, DoubledQuotesLeaveTextWithoutPairsAsItWas) {
  // Two quotes in a row here open and close an empty text, and must not be taken for a pair.
  const char* const texts[] = {
      "#propertysheet\ntitle: \"Main Menu\";\n", "a: '', \"\";",  "\"a'b\" '\"' '' \"\"",
      "body:\n[\n\t\"one\ntwo\",\n\t\"\"\n];",   "'x' \"y\" 'z'", "{\"\"}",
  };
  for (const char* text : texts) {
    EXPECT_EQ(ParseDoubled(text), ParseTree(text)) << text;
    EXPECT_EQ(CallsDoubled(text), ParseCalls(text)) << text;
  }
}

std::string Nested(unsigned int depth, bool closed) {
  std::string text(depth, '(');
  if (closed) text.append(depth, ')');
  return text;
}

// Each open scope costs a recursion of the scan (and of the tree's release),
// so deep enough nesting used to overflow the stack and crash.
TEST(Tokeniser, NestingDeeperThanTheLimitFailsCleanly) {
  // The limit itself is still accepted; one scope more is refused.
  const std::string deepest = Nested(Tokeniser::kMaxDepth, true);
  EXPECT_EQ(TreeFailure(deepest.c_str()), "none");
  EXPECT_EQ(CallbackFailure(deepest.c_str()), "none");
  const std::string over = Nested(Tokeniser::kMaxDepth + 1, true);
  EXPECT_EQ(TreeFailure(over.c_str()), "scope too deep@0");
  EXPECT_EQ(CallbackFailure(over.c_str()), "scope too deep@0");
  for (bool closed : {false, true}) {
    const std::string huge = Nested(100000, closed);
    EXPECT_EQ(TreeFailure(huge.c_str()), "scope too deep@0");
    EXPECT_EQ(CallbackFailure(huge.c_str()), "scope too deep@0");
  }
  std::string lines;
  // Writes one opener more than allowed, each on its own line. Lines count from 0, so the opener
  // that is refused stands on the line whose number equals the limit.
  for (unsigned int i = 0; i <= Tokeniser::kMaxDepth; ++i) lines += "{\n";
  EXPECT_EQ(TreeFailure(lines.c_str()), "scope too deep@256") << "reported on the line of the opener too many";
}

TEST(Tokeniser, FailedTreeParseFreesWhatItBuilt) {
  CountingAllocator allocator;
  Tokeniser tokeniser(allocator);
  // Fails inside a quote with two scopes still open, so a partly built tree has to be released.
  EXPECT_EQ(FailureOf([&] { tokeniser.Parse("a (b [c 'd", false); }), "error@0");
  EXPECT_EQ(allocator.live, 0u);
  { auto root = tokeniser.Parse("a (b [c])", false); }
  EXPECT_EQ(allocator.live, 0u);
  // The tokens do not show in this count, as they come from blocks that belong to the root.
  EXPECT_EQ(allocator.allocations, 2u) << "one root per parse, on the tokeniser's allocator";
}

TEST(Tokeniser, CallbackFormReleasesOpenHandlersOnFailureAndKeepsWhatWasDone) {
  std::string log;
  CountingAllocator allocator;
  Recorder top(log, allocator);
  EXPECT_EQ(FailureOf([&] { Tokeniser().Parse("a {b (c \\", top); }), "error@0");
  // The log ends with the last token before the bad character; open scopes get no pop call when
  // the parse fails.
  EXPECT_EQ(log, "ident:a@0 push:{@0 ident:b@0 push:(@0 ident:c@0");
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Tokeniser, TokensComeFromBlocksOfTheRoot) {
  // The number of whole tokens that fit in one block. Semicolons do not merge, so a text of n of
  // them makes n tokens: three full blocks and 5 more need a fourth, and an empty text takes none.
  const unsigned int perBlock = Tokeniser::Private::BlockAllocator::kBlockSize / sizeof(Token);
  const struct {
    unsigned int tokens;
    unsigned int blocks;
  } cases[] = {{0, 0}, {1, 1}, {perBlock, 1}, {perBlock + 1, 2}, {3 * perBlock + 5, 4}};
  for (const auto& c : cases) {
    const std::string text(c.tokens, ';');
    auto root = Tokeniser().Parse(text.c_str(), false);
    EXPECT_EQ(root->GetCount(), c.tokens);
    EXPECT_EQ(root->GetTokenAllocator().GetBlockCount(), c.blocks) << c.tokens;
  }
}

TEST(Tokeniser, ATokenUnlinkedFromItsScopeLastsAsLongAsItsRoot) {
  // Readers rewrite trees by unlinking tokens (a template's type tokens); an
  // unlinked scope must not take its children with it before the root goes.
  auto root = Tokeniser().Parse("a (b [c] d) e", false);
  Token& scope = *root->GetFirst()->GetNext();
  ASSERT_EQ(Describe(scope), "scope:(@0[ident:b@0 scope:[@0[ident:c@0] ident:d@0]");
  root->Remove(scope);
  EXPECT_EQ(DescribeChildren(*root), "ident:a@0 ident:e@0");
  // Reading the scope is valid here because root is still held.
  EXPECT_EQ(Describe(scope), "scope:(@0[ident:b@0 scope:[@0[ident:c@0] ident:d@0]");
}

TEST(Tokeniser, SeveralThreadsShareOneTokeniser) {
  Tokeniser tokeniser;
  // The keyword is added before the threads start; from then on they do nothing but parse with the
  // shared tokeniser.
  tokeniser.AddKeyword(Key32("if"));
  // Sized in advance, so each thread writes to its own string and no element moves.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) result = DescribeChildren(*tokeniser.Parse("if (a <= 1.5) { b; }", false));
    });
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results)
    EXPECT_EQ(result, "keyword:if@0 scope:(@0[ident:a@0 sym:<=@0 real:1.5@0] scope:{@0[ident:b@0 sym:;@0]");
}

}  // namespace
}  // namespace Vantor::File::Detail
