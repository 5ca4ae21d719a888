/*
 * Checks how a text is split into a title and paragraphs, how its version follows its content, and
 * what the two built-in terms say. Read passes literal bytes to ReadTerms, whose other form takes
 * a stored resource, and Narrow and Paragraphs turn the wide result back into UTF-8 for comparison
 * with plain literals.
 */
#include "shell/LoginTerms.h"

#include "framework/core/UTF8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace ORV {
namespace {

using namespace Vantor;

std::string Narrow(const WString& text) {
  CString narrow;
  EncodeUTF8(text, narrow);
  return std::string(narrow.GetData(), narrow.GetSize());
}

// ReadTerms gets only a view of the bytes. A caller passing a literal makes a temporary string
// that ends with its statement, so the returned Terms must hold text of its own.
Terms Read(const std::string& text) {
  return ReadTerms(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                        static_cast<unsigned int>(text.size())));
}

std::vector<std::string> Paragraphs(const Terms& terms) {
  std::vector<std::string> paragraphs;
  for (const WString& paragraph : terms.paragraphs) paragraphs.push_back(Narrow(paragraph));
  return paragraphs;
}

TEST(LoginTermsTest, TheFirstLineIsTheTitleAndEveryOtherLineWithTextAParagraph) {
  struct Case {
    const char* text;
    const char* title;
    std::vector<std::string> paragraphs;
  };
  // Both line ends give the same result, and the last line needs none. A marker may hold letters
  // and need not be followed by a blank, so "[a]b" gives "b"; without a "]" the line stays whole.
  // An empty text gives an empty title and no paragraphs.
  const Case cases[] = {
      {"Title\nOne\n\nTwo\n", "Title", {"One", "Two"}},
      {"Title\r\nOne\r\n\r\nTwo", "Title", {"One", "Two"}},
      // The blank after a marker used to begin the paragraph.
      {"Title\n[1] Numbered\n[a]b\n[2]   Three\n", "Title", {"Numbered", "b", "Three"}},
      // Only a leading marker goes, and only up to its first "]".
      {"T\nSee [2] here\n[x]]y\n", "T", {"See [2] here", "]y"}},
      {"T\n[no end\n", "T", {"[no end"}},
      {"Caf\xc3\xa9\n\xc3\xa9t\xc3\xa9\n", "Caf\xc3\xa9", {"\xc3\xa9t\xc3\xa9"}},
      {"", "", {}},
      {"Only a title", "Only a title", {}},
  };
  for (const Case& c : cases) {
    const Terms terms = Read(c.text);
    EXPECT_EQ(Narrow(terms.title), c.title) << c.text;
    EXPECT_EQ(Paragraphs(terms), c.paragraphs) << c.text;
  }
}

TEST(LoginTermsTest, AnotherTextIsAnotherVersion) {
  EXPECT_EQ(Read("T\nOne\n").version, Read("T\nOne\n").version);
  // One added full stop is enough to change the version, while equal texts read separately agree
  // on it.
  EXPECT_NE(Read("T\nOne\n").version, Read("T\nOne.\n").version);
  EXPECT_NE(ReadTerms(CloudServicesTerms).version, ReadTerms(UserAccountTerms).version);
}

TEST(LoginTermsTest, BothTermsAreStoredPackedAndScrambledAndReadWithATitleAndParagraphs) {
  for (const Resources::Item* item : {&CloudServicesTerms, &UserAccountTerms}) {
    EXPECT_NE(item->GetScrambleSeed(), 0u);
    EXPECT_GT(item->GetUnpackedSize(), 0u);
    const Terms terms = ReadTerms(*item);
    EXPECT_FALSE(terms.title.Empty());
    ASSERT_GE(terms.paragraphs.GetSize(), 3u);
    for (const WString& paragraph : terms.paragraphs) {
      // Looking at the first character relies on each paragraph holding text, which is why lines
      // without any must not become paragraphs.
      EXPECT_NE(paragraph[0], L'[') << "markers are dropped";
      EXPECT_NE(paragraph[0], L' ') << "and the blanks after them";
    }
  }
  EXPECT_EQ(Narrow(ReadTerms(CloudServicesTerms).title), "Orvane Cloud Services Terms");
  EXPECT_EQ(Narrow(ReadTerms(UserAccountTerms).title), "Orvane Account Terms");
  // Compares addresses: looking the resource up by key must find the very same item, not an equal
  // one.
  EXPECT_EQ(Resources::Item::Retrieve(Key32("CloudServicesTerms")), &CloudServicesTerms);
}

// They used to promise a message to confirm the address and a password the
// user chooses; the server keeps a request, and its administrator makes the
// account and hands its password out.
TEST(LoginTermsTest, TheAccountTermsSayTheAdministratorMakesTheAccountAndGivesItsPassword) {
  std::string text;
  // The line break after each paragraph keeps a phrase from matching across two of them.
  for (const std::string& paragraph : Paragraphs(ReadTerms(UserAccountTerms))) text += paragraph + "\n";
  // The text is lowered so that capitals cannot hide a phrase, which means the phrases below must
  // be in lower case. The unsigned char parameter matters because tolower is undefined for the
  // negative values that UTF-8 bytes can have as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* promise : {"confirm", "choose a password", "we send", "removed"})
    EXPECT_EQ(text.find(promise), std::string::npos) << "\"" << promise << "\" in\n" << text;
  for (const char* fact : {"request for an account", "no password is sent",
                           "administrator makes the account and gives you its password", "agree to send the request"})
    EXPECT_NE(text.find(fact), std::string::npos) << "no \"" << fact << "\" in\n" << text;
}

}  // namespace
}  // namespace ORV
