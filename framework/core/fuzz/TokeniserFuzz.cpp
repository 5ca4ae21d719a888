// The tokeniser's two forms over one text: the tree and the callbacks must
// take or refuse it alike (with one failure) and see the same value tokens,
// scopes and lines. References exist in the callback form only.

#include "framework/core/Tokeniser.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cstring>
#include <string>

namespace Vantor::File::Detail {
namespace {

using Token = Tokeniser::Token;

void AddToken(std::string& seen, Token::Type type, unsigned int line, CStringView text) {
  seen += std::to_string(type) + "@" + std::to_string(line) + ":" + std::string(text.GetData(), text.GetSize()) + "\n";
}

class Recorder final : public Tokeniser::Callbacks {
 public:
  explicit Recorder(std::string& seen) : mSeen(seen) {}

  Callbacks& OnPush(unsigned int, char) override {
    mSeen += "scope\n";
    return *this;
  }
  void OnPop(unsigned int, char, Callbacks&) override { mSeen += "end\n"; }
  void OnPreprocessor(unsigned int line, CStringView text) override { AddToken(mSeen, Token::kPreprocessor, line, text); }
  void OnComment(unsigned int, CStringView) override {}
  void OnValue(unsigned int line, Token::Type type, CStringView text) override { AddToken(mSeen, type, line, text); }
  void OnSymbol(unsigned int, CStringView) override {}

 private:
  std::string& mSeen;
};

/// The tree in the recorder's terms: symbols are merged in the tree and left
/// out of both.
void Walk(const Token& token, std::string& seen) {
  for (const Token* child = token.GetLast(); child; child = child->GetPrevious()) {
    switch (child->GetType()) {
      case Token::kScope:
        seen += "scope\n";
        Walk(*child, seen);
        seen += "end\n";
        break;
      case Token::kSymbol:
      case Token::kComment:
        break;
      default:
        AddToken(seen, child->GetType(), child->GetLine(), child->GetText());
    }
  }
}

}  // namespace
}  // namespace Vantor::File::Detail

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::File::Detail;
  const CStringView text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  const bool hasReference = std::memchr(data, '$', size) != nullptr;
  for (const bool doubled : {false, true}) {
    Tokeniser tokeniser;
    tokeniser.SetDoubledQuotes(doubled);
    std::string fromCallbacks;
    std::string callbackError;
    Recorder recorder(fromCallbacks);
    try {
      tokeniser.Parse(text, recorder);
    } catch (const Tokeniser::Error& error) {
      callbackError = std::to_string(error.Get<0>()) + std::string(error.Get<1>().GetData(), error.Get<1>().GetSize());
    }
    if (hasReference) continue;
    std::string fromTree;
    std::string treeError;
    try {
      Reference<Tokeniser::Private::Root> root = tokeniser.Parse(text, false);
      Walk(*root, fromTree);
    } catch (const Tokeniser::Error& error) {
      treeError = std::to_string(error.Get<0>()) + std::string(error.Get<1>().GetData(), error.Get<1>().GetSize());
    }
    Fuzz::Check(callbackError == treeError, "both forms fail alike");
    if (treeError.empty()) Fuzz::Check(fromCallbacks == fromTree, "both forms see the same tokens");
  }
  return 0;
}
