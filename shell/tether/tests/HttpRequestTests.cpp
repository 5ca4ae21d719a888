#include "shell/tether/HttpRequest.h"

#include "framework/core/Encoder.h"
#include "shell/tether/Account.h"
#include "shell/tether/tests/ServiceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tether::Detail {
namespace {

std::string Word(unsigned int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

/// What a request's callbacks were called with, in order: "R<key>/<size>"
/// per reply chunk, "C" for completion, "F" for failure.
struct Events {
  std::string text;

  void Add(const std::string& event) { text += text.empty() ? event : " " + event; }
  ResponseCallback Response() {
    return [this](Key32 key, Data::Decoder& decoder) {
      Add("R" + std::to_string(key.GetValue()) + "/" + std::to_string(decoder.GetRemaining()));
    };
  }
  Callback Complete() {
    return [this] { Add("C"); };
  }
  Callback Fail() {
    return [this] { Add("F"); };
  }
};

Chunks OneChunk(unsigned int key, const char* content) {
  Chunks chunks;
  AddChunk(chunks, Key32(key)).Append({reinterpret_cast<const unsigned char*>(content),
                                        static_cast<unsigned int>(std::strlen(content))});
  return chunks;
}

class HttpRequestTest : public ServiceTest {
 protected:
  HttpRequest& Send(const char* path, Events& events, Chunks chunks = OneChunk(7, "abc")) {
    return HttpRequest::Create(Host(), CStringView(path), std::move(chunks), events.Response(), events.Complete(),
                               events.Fail());
  }
};

TEST_F(HttpRequestTest, BodyHoldsTheHeaderAnEmptyTokenWhenSignedOutAndTheChunks) {
  StartLibrary();
  Chunks chunks = OneChunk(7, "abc");
  AddChunk(chunks, Key32(9u));
  const int before = BodyCount();
  Events events;
  Reference<HttpRequest> request(Send("api/empty", events, std::move(chunks)));
  const std::string expected = Word(0xDA2A5A9D) + Word(0) + Word(0x9FBED0EE) + Word(0) + std::string(2, '\0') +
                               Word(2) + Word(7) + Word(3) + "abc" + Word(9) + Word(0);
  EXPECT_EQ(Body(before + 1), expected);
  EXPECT_TRUE(Settle());
}

TEST_F(HttpRequestTest, RepliesReachTheCallbacksAsTheirHeaderAndChunksSay) {
  StartLibrary();
  struct Case {
    const char* path;
    unsigned int status;
    const char* events;
  };
  const std::string error = std::to_string(kError.GetValue());
  const Case cases[] = {
      {"api/empty", HttpRequest::kComplete, "R0/0 C"},  // no chunk: key 0 with nothing to read
      {"api/two", HttpRequest::kComplete, "R1/5 R2/7 C"},
      {"api/refused", HttpRequest::kComplete, "F"},
      {"api/expired", HttpRequest::kComplete, "F"},
      {"api/short", HttpRequest::kComplete, "F"},
      {"api/foreign", HttpRequest::kComplete, "F"},
      {"api/header8", HttpRequest::kComplete, "F"},
      // A chunk running past the reply used to be read past its end; now
      // the reply fails before any of its chunks is handed out.
      {"api/overrun", HttpRequest::kComplete, "F"},
      {"api/missing", HttpRequest::kFailed, "F"},
  };
  for (const Case& c : cases) {
    Events events;
    Reference<HttpRequest> request(Send(c.path, events));
    ASSERT_TRUE(Settle()) << c.path;
    EXPECT_EQ(request->GetStatus(), c.status) << c.path;
    EXPECT_EQ(events.text, c.events) << c.path;
    for (int tick = 0; tick < 5; ++tick) mApp->OnTimer();
    EXPECT_EQ(events.text, c.events) << c.path << ": nothing after the request finished";
  }
  Events events;
  Reference<HttpRequest> request(Send("api/error", events));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events.text, "R" + error + "/27 C");
}

TEST_F(HttpRequestTest, FinishedRequestKeepsItsProgress) {
  StartLibrary();
  Events events;
  Reference<HttpRequest> request(Send("api/two", events));
  EXPECT_EQ(request->GetProgress().Get<1>(), 0u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(request->GetProgress().Get<0>(), 12u + 13u + 15u);
  EXPECT_EQ(request->GetProgress().Get<1>(), 12u + 13u + 15u);
}

TEST_F(HttpRequestTest, RequestWhoseHandleWasReleasedGetsNoCallbackAndLeavesTheList) {
  StartLibrary();
  Events events;
  Send("api/two", events);
  Send("api/missing", events);
  EXPECT_EQ(Detail::GetLibrary().GetRequests().GetSize(), 2u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events.text, "");
}

TEST_F(HttpRequestTest, WithoutAServerEveryRequestFailsAtOnceWithoutATransfer) {
  StartLibrary(Configuration());
  const int before = BodyCount();
  Events events;
  Reference<HttpRequest> request(CreateRequest(GetLoginURL(), OneChunk(7, "abc"), events.Response(), events.Complete(),
                                               events.Fail()));
  EXPECT_EQ(request->GetStatus(), HttpRequest::kFailed);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events.text, "F");
  EXPECT_EQ(BodyCount(), before);
}

TEST_F(HttpRequestTest, InvalidSignInResultSignsTheUserOut) {
  StartLibrary();
  Reference<HttpRequest> login(Login("a@b.c", "secret1", {}, {}));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(GetUserID(), 42u);
  Events events;
  Reference<HttpRequest> request(Send("api/expired", events));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(events.text, "F");
  EXPECT_EQ(GetUserID(), 0u);
  EXPECT_TRUE(GetLoginToken().Empty());
}

TEST_F(HttpRequestTest, LibraryReleasedWithARequestAtAServerThatNeverAnswersEndsAtOnce) {
  // Its release used to wait for the transfer, so a stalled server held up quitting.
  StartLibrary();
  const int before = BodyCount();
  Events events;
  Send("api/silent", events);
  ASSERT_NE(Body(before + 1), "(no body)");
  const auto start = std::chrono::steady_clock::now();
  mLibrary = Reference<Object, false>();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(LibraryExists());
  EXPECT_EQ(events.text, "");
}

TEST_F(HttpRequestTest, HeldRequestOutlivesItsLibraryWithoutCallingBack) {
  StartLibrary();
  Events events;
  Reference<HttpRequest> request(Send("api/two", events));
  mLibrary = Reference<Object, false>();
  for (int tick = 0; tick < 200 && request->GetStatus() == HttpRequest::kRunning; ++tick) {
    mApp->OnTimer();
    System::SuspendThread(5);
  }
  mApp->OnTimer();
  EXPECT_EQ(events.text, "");
}

TEST_F(HttpRequestTest, WithoutALibraryTheRequestIsTheNullRequest) {
  Events events;
  HttpRequest& request = Send("api/two", events);
  EXPECT_EQ(&request, Vantor::Detail::NullInstance<HttpRequest>::instance);
  EXPECT_EQ(request.GetStatus(), HttpRequest::kFailed);
  EXPECT_EQ(request.GetProgress().Get<0>(), 0u);
  EXPECT_EQ(request.GetProgress().Get<1>(), 0u);
}

/// A message chunk's bytes: each text as a 16-bit length and its bytes.
std::string Texts(std::initializer_list<std::string> texts) {
  std::string bytes;
  for (const std::string& text : texts) {
    const unsigned short length = static_cast<unsigned short>(text.size());
    bytes += std::string(reinterpret_cast<const char*>(&length), 2) + text;
  }
  return bytes;
}

TEST(ParseMsg, ReadsTheTextsOfTheExpectedKeyAndNeverPastTheChunk) {
  struct Case {
    std::string chunk;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {Texts({"one", "two"}), {"one", "two"}},
      {Texts({""}), {""}},
      {"", {}},
      {Texts({"whole"}) + std::string("\x09\x00" "cut", 5), {"whole"}},  // a text past the end ends the list
      {Texts({"whole"}) + "\x01", {"whole"}},                           // half a length is no text
  };
  for (const Case& c : cases) {
    Data::Decoder decoder({reinterpret_cast<const unsigned char*>(c.chunk.data()),
                           static_cast<unsigned int>(c.chunk.size())});
    std::vector<std::string> got;
    int calls = 0;
    EXPECT_TRUE(ParseMsg(kError, decoder, kError, [&](const Messages& messages) {
      ++calls;
      for (const CString& message : messages) got.emplace_back(message.GetData(), message.GetSize());
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, c.messages);
  }
  const std::string chunk = Texts({"unread"});
  Data::Decoder decoder({reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<unsigned int>(chunk.size())});
  EXPECT_FALSE(ParseMsg(Key32(1u), decoder, kError, [](const Messages&) { ADD_FAILURE() << "wrong key parsed"; }));
  EXPECT_EQ(decoder.GetRemaining(), chunk.size());
}

}  // namespace
}  // namespace tether::Detail
