// kerf-publish: puts content into a content server's repositories as the
// admin frame's "Add to" does, for a server's first start (scripts/serve):
// the product named in the product repository, offered to Kerf, is made when
// there is none; every file below the folders given whose type the product
// repository lists is prepared, each preset with its preview rendered and
// encoded and its samples embedded, and published as a record of the content
// repository (ContentPreparation.h).
//
//   kerf-publish --account EMAIL --products KEY --content KEY [--product NAME] [--encoder PROGRAM] FOLDER...
//
// The password is the first line of the standard input. The server is the
// one the service settings name (KERF_SERVICE_SERVER, KERF_SERVICE_PATH,
// KERF_SERVICE_CERTIFICATES). A KEY names a repository of the "Nimbus"
// namespace by the eight hexadecimal digits of its key's bytes, lowest first,
// as quarry-server does. The program keeps its settings and work files in a
// temporary folder of its own, never in the user's. Exit status: 0 once every
// record is stored, 1 when something was refused or did not come, 2 misused.

#include "framework/core/Conversions.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/system/Library.h"
#include "framework/system/Task.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/engine/SampleLoaders.h"
#include "instrument/ui/AdminContentPanel.h"
#include "instrument/ui/ContentPreparation.h"
#include "instrument/ui/Shop.h"
#include "product/app/Start.h"
#include "product/engine/Engine.h"
#include "services/nimbus/Entry.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "shell/Library.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quarry::Database;
using Vantor::WString;

/// How long a reply of the server may take.
constexpr std::chrono::seconds kPatience{120};

int Usage() {
  std::fprintf(stderr,
               "usage: kerf-publish --account EMAIL --products KEY --content KEY [--product NAME] "
               "[--encoder PROGRAM] FOLDER...\n");
  return 2;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "kerf-publish: %s\n", text.c_str());
  return 1;
}

WString Wide(const std::string& text) {
  WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
  return wide;
}

std::string Narrow(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// The key a name of eight hexadecimal digits stands for (its bytes, lowest first).
std::optional<std::uint32_t> KeyOfName(const std::string& name) {
  if (name.size() != 8 || name.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  std::uint32_t key = 0;
  for (int i = 0; i < 4; ++i)
    key |= static_cast<std::uint32_t>(std::stoul(name.substr(static_cast<std::size_t>(2 * i), 2), nullptr, 16))
           << (8 * i);
  return key;
}

/// The full path of a program on PATH, or path itself when it names one; empty when there is none.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return std::filesystem::exists(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
    if (end > start && std::filesystem::exists(candidate)) return candidate.string();
    start = end + 1;
  }
  return std::string();
}

/// Ticks the main timer until done says so; whether it did within kPatience.
template <class Done>
bool TickUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Vantor::System::TickMainTimer();
    Vantor::System::SuspendThread(2);
  }
  return true;
}

/// Whether database has sent and had answered all it had to, its last synchronisation included.
bool Settled(Database& database) {
  auto& cloud = static_cast<Quarry::Cloud::CloudDB&>(database);
  const Quarry::Cloud::CloudDB::Batches* pending = cloud.GetPendingWrites();
  return (!pending || pending->Empty()) && !cloud.IsSynchronisePending() && !cloud.IsSynchronising() &&
         tether::Detail::GetLibrary().GetRequests().Empty();
}

/// The value of field key of row's record, as bytes; empty without one.
std::string FieldOf(const ORV::Database::Table::RecordType& row, Vantor::Key32 key) {
  const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::RecordToMetaData(row);
  const Vantor::Array<unsigned char>* field = Quarry::FindField(*record, key);
  return field ? std::string(field->begin(), field->end()) : std::string();
}

/// The product id of the product named name; nothing when there is none.
std::optional<std::uint32_t> FindProduct(Database& products, const std::string& name) {
  ORV::Database::Table& table = products.GetTable();
  for (unsigned int index = 0; index < table.GetRecordCount(); ++index) {
    const ORV::Database::Table::RecordType row = table.GetRecord(index);
    if (FieldOf(row, Plexa::Nimbus::kName) != name) continue;
    const std::string id = FieldOf(row, Plexa::Nimbus::kProductID);
    if (id.size() != 4) continue;
    std::uint32_t value = 0;
    std::memcpy(&value, id.data(), 4);
    return value;
  }
  return std::nullopt;
}

/// Adds the product named name, offered to Kerf, under the next free id.
bool AddProduct(Database& products, const std::string& name) {
  std::uint32_t highest = 0;
  ORV::Database::Table& table = products.GetTable();
  for (unsigned int index = 0; index < table.GetRecordCount(); ++index) {
    const std::string id = FieldOf(table.GetRecord(index), Plexa::Nimbus::kProductID);
    std::uint32_t value = 0;
    if (id.size() == 4) std::memcpy(&value, id.data(), 4);
    highest = std::max(highest, value);
  }
  const std::uint32_t id = highest + 1;
  const Vantor::CStringView text(name.data(), static_cast<unsigned int>(name.size()));
  const Vantor::CString kerf = Vantor::ToCString(Kerf::Engine::kClass.GetName());
  const std::uint32_t offered[] = {Vantor::Key32(kerf.GetView()).GetValue()};
  Vantor::Data::Dynamic record;
  using Quarry::DataType;
  Quarry::SetMetaData(record, DataType::kCString, Plexa::Nimbus::kName, text, false);
  Quarry::SetMetaData(record, DataType::kCString, Plexa::Nimbus::kVolume, Plexa::Nimbus::GetVolumeText(text).GetView(),
                      false);
  Quarry::SetMetaData(record, DataType::kUInt32, Plexa::Nimbus::kProductID, id, false);
  Quarry::SetMetaData(record, DataType::kArrayUInt32, Plexa::Nimbus::kRelevance,
                      Vantor::ArrayViewOfType<const std::uint32_t>(offered, 1), false);
  Quarry::SetStandardFields(record);
  Database::Fields fields;
  fields.Retrieve(Quarry::kMetaData) = Quarry::EncodeMetaData(record);
  return products.AddItem(fields);
}

/// A folder of its own for the settings and work files, in place of the user's; removed with the object.
class PrivateFolders {
 public:
  PrivateFolders() {
    char pattern[] = "/tmp/kerf-publish-XXXXXX";
    if (!mkdtemp(pattern)) return;
    mRoot = pattern;
    for (const char* name : {"KERF_FOLDER_USER_DATA", "KERF_FOLDER_DESKTOP", "KERF_FOLDER_CACHES"}) {
      const std::filesystem::path folder = mRoot / name;
      std::filesystem::create_directories(folder);
      setenv(name, (folder.string() + "/").c_str(), 1);
    }
  }
  ~PrivateFolders() {
    std::error_code ignored;
    if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ignored);
  }
  PrivateFolders(const PrivateFolders&) = delete;
  PrivateFolders& operator=(const PrivateFolders&) = delete;

  bool IsMade() const noexcept { return !mRoot.empty(); }

 private:
  std::filesystem::path mRoot;
};

struct Options {
  std::string account;
  std::uint32_t products = 0;
  std::uint32_t content = 0;
  std::string product = "Kerf Factory";
  std::string encoder = "lame";
  std::vector<std::string> folders;
};

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  std::map<std::string, std::string> given;
  int at = 1;
  for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) given[argv[at]] = argv[at + 1];
  for (; at < argc; ++at) options.folders.emplace_back(argv[at]);
  const auto take = [&given](const char* name, std::string& value) {
    const auto found = given.find(name);
    if (found == given.end()) return false;
    value = found->second;
    given.erase(found);
    return true;
  };
  std::string products, content;
  if (!take("--account", options.account) || !take("--products", products) || !take("--content", content))
    return std::nullopt;
  take("--product", options.product);
  take("--encoder", options.encoder);
  const std::optional<std::uint32_t> productsKey = KeyOfName(products), contentKey = KeyOfName(content);
  if (!given.empty() || !productsKey || !contentKey || options.folders.empty() || options.product.empty())
    return std::nullopt;
  options.products = *productsKey;
  options.content = *contentKey;
  return options;
}

/// Signs in as email; what went wrong otherwise.
std::optional<std::string> SignIn(const std::string& email, const std::string& password) {
  int outcome = 0;
  std::string why;
  const Vantor::Reference<tether::Detail::HttpRequest> request(&tether::Login(
      Vantor::CStringView(email.data(), static_cast<unsigned int>(email.size())),
      Vantor::CStringView(password.data(), static_cast<unsigned int>(password.size())), [&outcome] { outcome = 1; },
      [&outcome, &why](const tether::Detail::Messages& messages) {
        outcome = 2;
        for (const Vantor::CString& message : messages) {
          if (!why.empty()) why += ' ';
          why += Narrow(message.GetView());
        }
      }));
  if (!TickUntil([&outcome] { return outcome != 0; })) return std::string("the server did not answer the sign-in");
  if (outcome == 2) return "the sign-in as " + email + " failed: " + why;
  return std::nullopt;
}

/// The paths below folders whose types the product repository lists, each folder's own in the admin frame's order.
Vantor::Array<WString> Collect(Database& products, const std::vector<std::string>& folders) {
  Plexa::Nimbus::Admin::ContentPanel::TypeSet types;
  for (const Vantor::CStringView type : Plexa::Nimbus::GetFileTypes(products)) types.Retrieve(Vantor::ToWString(type));
  Vantor::Array<WString> paths;
  const Vantor::System::Task::RunFlagStruct running;
  for (const std::string& folder : folders) {
    const std::string root = std::filesystem::absolute(folder).lexically_normal().string();
    const WString wide = Wide(root.back() == '/' ? root : root + "/");
    const Vantor::Reference<Vantor::Object> found =
        Plexa::Nimbus::Admin::ContentPanel::CollectFilesBG(running, wide.GetView(), types);
    if (found->IsA<Plexa::Nimbus::CollectData>())
      for (const WString& path : static_cast<Plexa::Nimbus::CollectData&>(*found).paths) paths.Append(path);
  }
  return paths;
}

/// Everything after the sign-in: the repositories opened, the product made
/// when missing, the files prepared and published; the exit status.
int Publish(const Options& options) {
  const Vantor::Reference<Quarry::Session> session(&Quarry::Session::Aquire(false));
  const Vantor::Key32 domain(Plexa::Nimbus::kNamespace);
  const Vantor::Reference<Database> products(&session->Retrieve(domain, Vantor::Key32(options.products)));
  const Vantor::Reference<Database> content(&session->Retrieve(domain, Vantor::Key32(options.content)));
  if (!TickUntil([&] { return Settled(*products) && Settled(*content); }))
    return Fail("the repositories did not synchronise");
  if (!products->CheckAccess(Quarry::AccessLevel::kWrite) || !content->CheckAccess(Quarry::AccessLevel::kWrite))
    return Fail(options.account + " may not write both repositories");
  std::vector<std::string> told;
  const Vantor::SignalListener<Vantor::WStringView> listener(*content, [&told](Vantor::WStringView text) {
    if (!text.Empty()) told.push_back(Narrow(Vantor::ToCString(text).GetView()));
  });
  std::optional<std::uint32_t> product = FindProduct(*products, options.product);
  if (!product) {
    if (!AddProduct(*products, options.product) || !TickUntil([&] { return Settled(*products); }))
      return Fail("the product " + options.product + " could not be added");
    product = FindProduct(*products, options.product);
    if (!product) return Fail("the server did not keep the product " + options.product);
  }
  const std::string encoder = FindProgram(options.encoder);
  if (encoder.empty()) std::printf("No %s: the records go without previews.\n", options.encoder.c_str());
  const Vantor::Array<WString> paths = Collect(*products, options.folders);
  const Vantor::System::Task::RunFlagStruct running;
  float progress = 0.0f;
  const Vantor::Reference<Vantor::Object> prepared =
      Plexa::Nimbus::PrepareContentBG(running, progress, *product, Wide(encoder), paths);
  if (!prepared->IsA<Plexa::Nimbus::PublishData>()) return Fail("the files could not be prepared");
  auto& data = static_cast<Plexa::Nimbus::PublishData&>(*prepared);
  std::vector<std::string> names;
  for (const Plexa::Nimbus::PublishData::Item& item : data.items) names.push_back(Narrow(item.name.GetView()));
  Plexa::Nimbus::Publish(data, *products, *content);
  if (!TickUntil([&] { return Settled(*content); })) return Fail("the server did not answer every write");
  for (const std::string& text : told)
    if (text == "Write failed" || text == "Record too large" || text == "Too many fields")
      return Fail("the content repository refused the records: " + text);
  std::size_t stored = 0;
  ORV::Database::Table& table = content->GetTable();
  for (unsigned int index = 0; index < table.GetRecordCount(); ++index)
    stored += std::count(names.begin(), names.end(), FieldOf(table.GetRecord(index), Plexa::Nimbus::kName));
  if (stored < names.size())
    return Fail("the content repository holds " + std::to_string(stored) + " of the " + std::to_string(names.size()) +
                " records");
  std::printf("Published %zu records of %s into the content repository:", names.size(), options.product.c_str());
  for (const std::string& name : names) std::printf(" %s", name.c_str());
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) return Usage();
  std::string password;
  if (!std::getline(std::cin, password)) return Fail("no password on the standard input");
  const PrivateFolders folders;
  if (!folders.IsMade()) return Fail("cannot make a folder of its own");
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  Kerf::Start();
  int status = 0;
  {
    const Vantor::Reference<ORV::Library> shell(&ORV::Library::Aquire(
        Kerf::Engine::kClass.GetRoot().GetID(), Vantor::WStringView(L"Orvane", 6), Kerf::Engine::kClass.GetName()));
    // The instrument's services, as an instance starts them: the network and
    // sample libraries, the record store session with the "Nimbus" namespace.
    const Vantor::Reference<Plexa::GlobalImpl> instrument(&Plexa::GlobalImpl::Aquire());
    // As the product does when an instance builds its engine: the samples of
    // a prepared preset are relocated to MP3 files, which its save embeds.
    DSP::Sample::RegisterFormat(Plexa::kMP3, &Plexa::Engine::LoadMP3);
    if (const std::optional<std::string> failed = SignIn(options->account, password))
      status = Fail(*failed);
    else
      status = Publish(*options);
    tether::Logout();
    TickUntil([] { return tether::Detail::GetLibrary().GetRequests().Empty(); });
  }
  platform.Release();
  return status;
}
