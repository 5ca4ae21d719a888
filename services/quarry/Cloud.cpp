/*
 * Builds the requests a cloud namespace answers and turns the replies into calls on the caller's
 * callbacks. GetRepositories and CreateAdminRequest each encode a payload, make a Request subclass
 * that keeps the callbacks, and pass both to Queue, which files them with the namespace's API. A
 * listing reply comes back through ReadRepositories, which parses each entry's XML and keeps those
 * the user may access. The caller must take a reference to the returned request before the next
 * tick, or the API drops the answer. CalculateFileHash stands apart and needs only a stream.
 */
#include "services/quarry/Cloud.h"

#include "framework/core/Digest.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/XML.h"
#include "services/quarry/CloudAPI.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/TableData.h"

#include <algorithm>
#include <utility>

namespace Quarry::Cloud {

namespace {

constexpr Vantor::CStringView kProperties{"Properties", 10};

/// The lister's request: the user and level it lists for and its two callbacks.
class Callbacks final : public Request {
  VANTOR_OBJECT_CLASS(Callbacks, Request, "Quarry::Cloud::Callbacks")
 public:
  // The user ID is read when the request is made, so the reply is filtered for whoever was signed
  // in then, even if the sign-in changes while it travels.
  Callbacks(AccessLevel level, const RepositoriesCallback& list, const FailureCallback& failure)
      : mUser(Session::GetUserID()), mLevel(level), mList(list), mFailure(failure) {}

  // Resetting the callbacks also lets go of whatever they captured; the IsSet checks below then
  // keep an aborted request silent.
  void OnAbort() override {
    mList = RepositoriesCallback();
    mFailure = FailureCallback();
  }
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (key != kGetRepositories) return;
    Vantor::Array<Repository> repositories;
    Detail::ReadRepositories(decoder, mUser, mLevel, repositories);
    // A reply without a single accessible repository still calls list, with an empty view.
    if (mList.IsSet()) mList(repositories.GetView());
  }
  void OnFail() override {
    if (mFailure.IsSet()) mFailure();
  }

 private:
  std::uint32_t mUser;
  AccessLevel mLevel;
  RepositoriesCallback mList;
  FailureCallback mFailure;
};

/// The administration request: hands its answer on unchanged.
class AdminRequest final : public Request {
  VANTOR_OBJECT_CLASS(AdminRequest, Request, "Quarry::Cloud::AdminRequest")
 public:
  AdminRequest(const AdminResponse& response, const FailureCallback& failure)
      : mResponse(response), mFailure(failure) {}

  void OnAbort() override {
    mResponse = AdminResponse();
    mFailure = FailureCallback();
  }
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (mResponse.IsSet()) mResponse(key, decoder);
  }
  void OnFail() override {
    if (mFailure.IsSet()) mFailure();
  }

 private:
  AdminResponse mResponse;
  FailureCallback mFailure;
};

// Once the local reference goes, the batch is the only holder, so the returned reference is good
// only until the caller takes its own or the batch ends.
Request& Queue(Vantor::CStringView name, Vantor::Key32 key, Vantor::Array<unsigned char>&& bytes, Request* made) {
  // The batch holds the request from here on; the caller's hold is the second.
  Vantor::Reference<Request> request(made);
  API::Chunk chunk(key, std::move(bytes));
  API::Get(name).AddRequestImpl(chunk, *request);
  return *request;
}

}  // namespace

Request& GetRepositories(Vantor::CStringView name, AccessLevel level, const RepositoriesCallback& list,
                         const FailureCallback& failure) {
  Vantor::Array<unsigned char> bytes;
  const std::uint32_t zero = 0;
  Vantor::Data::Encoder(bytes).Write(&zero, sizeof zero);
  return Queue(name, kGetRepositories, std::move(bytes), new (Vantor::Heap{}) Callbacks(level, list, failure));
}

void RegisterNamespace(Session& session, Vantor::CStringView name) {
  session.RegisterNamespace(name, &GetRepositories, &Quarry::Create<CloudDB>);
}

Request& CreateAdminRequest(Vantor::CStringView name, Vantor::CStringView command, Vantor::Key32 key,
                            const Vantor::Data::Dynamic& arguments, const AdminResponse& response,
                            const FailureCallback& failure) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  // The count has 16 bits, so a longer command is cut along with it: 70000 bytes travel as the
  // count 65535 and the first 65535 bytes, and the key still starts where the count says.
  const auto count = static_cast<std::uint16_t>(std::min<unsigned int>(command.GetSize(), 0xFFFF));
  encoder.Write(&count, sizeof count);
  encoder.Write(command.GetData(), count);
  const std::uint32_t value = key.GetValue();
  encoder.Write(&value, sizeof value);
  Vantor::Array<unsigned char> packed;
  // Packing only reads; the copy shares the children.
  Vantor::Data::Dynamic source(arguments);
  Vantor::File::ibinary.OnPack(source, packed);
  bytes.Append(packed.GetView());
  return Queue(name, kAdminRequest, std::move(bytes), new (Vantor::Heap{}) AdminRequest(response, failure));
}

Vantor::Array<unsigned char> CalculateFileHash(Vantor::File::InStream& stream) {
  Vantor::Array<unsigned char> digest(Vantor::Data::kSHA1Size);
  // A stream with nothing left returns these zero bytes, as the loop never runs.
  std::fill(digest.begin(), digest.end(), 0);
  Vantor::Array<unsigned char> block(Vantor::Data::kSHA1Size + kHashBlock);
  // A 10 MiB stream takes three rounds, of 4, 4 and 2 MiB. Each hashes the digest before it
  // together with its own block, so the order of the blocks counts.
  while (stream.remaining != 0) {
    // The minimum is taken in 64 bits before the cast; casting first would turn 5 GiB remaining
    // into 1 GiB, and exactly 4 GiB into 0.
    const auto wanted = static_cast<unsigned int>(std::min<std::uint64_t>(stream.remaining, kHashBlock));
    std::copy(digest.begin(), digest.end(), block.begin());
    const unsigned int arrived = stream.Read(block.GetData() + Vantor::Data::kSHA1Size, wanted);
    if (arrived == 0) break;
    // Only the bytes that arrived are hashed: the rest of the buffer may still hold the previous
    // round's block.
    digest = Vantor::Data::SHA1({block.GetData(), Vantor::Data::kSHA1Size + arrived});
    if (arrived < wanted) break;
  }
  return digest;
}

namespace Detail {

void ReadRepositories(Vantor::Data::Decoder& decoder, std::uint32_t user, AccessLevel level,
                      Vantor::Array<Repository>& repositories) {
  // Each entry opens with 8 bytes, its key and its count; a shorter rest at the end is ignored.
  while (decoder.GetRemaining() >= 8) {
    std::uint32_t key = 0;
    std::uint32_t count = 0;
    decoder.Read(&key, sizeof key);
    decoder.Read(&count, sizeof count);
    const unsigned char* text = decoder.Take(count);
    if (!text) return;
    Vantor::Reference<Vantor::Data::Dynamic> document(new (Vantor::Heap{}) Vantor::Data::Dynamic());
    Vantor::File::kXML.OnReset(*document);
    Vantor::File::kXML.OnUnpack({text, count}, *document, Vantor::File::ErrorHandler());
    Vantor::Data::Dynamic* properties =
        Vantor::File::XML::GetChildByTag(Quarry::Detail::GetSchemaRoot(*document), kProperties);
    // The element's tag is one of its entries: a value besides it is needed.
    if (!properties || properties->GetSize() < 2) continue;
    if (!CheckAccess(*properties, user, level)) continue;
    // The repository takes its own reference to the properties, because document lets go of the
    // parsed tree at the end of this round.
    repositories.Append(Repository(Vantor::Key32(key), Vantor::Reference<Vantor::Data::Dynamic, false>(properties)));
  }
}

}  // namespace Detail

}  // namespace Quarry::Cloud
