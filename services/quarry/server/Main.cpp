// quarry-server: the record store's web server over HTTPS.
//
//   quarry-server run FOLDER [--listen ADDRESS[:PORT]] [--port-file FILE] [--address-file FILE]
//                     [SERVING OPTIONS]
//   quarry-server (--port P | --port-file FILE) --database FILE --certificate PEM --key PEM [--seed DIR]
//                 [--listen ADDRESS] [SERVING OPTIONS]
//   quarry-server init | account | repository | grant | revoke | backup | restore ... (Commands.h)
//
// Serving options: --token-lifetime SECONDS, --threads N, --sign-in-delay MS,
// --deadline SECONDS, --connections-per-address N, --log-limit MB,
// --body-memory MB, --body-rate KIB, --log-level LEVEL, --log-interval SECONDS.
//
// Listens on ADDRESS (127.0.0.1 unless told; "0.0.0.0" or "::" for every
// interface) at PORT: Serving::kDefaultPort unless told, a free one for 0,
// and a free one too with a port file and no --listen at all. Runs until
// SIGTERM or SIGINT (HttpServer.h).

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Lock.h"
#include "services/quarry/server/Commands.h"
#include "services/quarry/server/HttpServer.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quarry::Server::Options;
using Quarry::Server::Serving;
using Quarry::Server::TakeNumber;
using Quarry::Server::TakeServingOptions;

Options Pairs(int argc, char** argv, int from) {
  Options options;
  for (int i = from; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

int Usage() {
  std::fprintf(stderr,
               "usage: quarry-server run FOLDER [--listen ADDRESS[:PORT]] [--port-file FILE] [--address-file FILE]\n"
               "                         [--token-lifetime SECONDS] [--threads N] [--sign-in-delay MS]\n"
               "                         [--deadline SECONDS] [--connections-per-address N] [--log-limit MB]\n"
               "                         [--body-memory MB] [--body-rate KIB] [--log-level error|info|debug]\n"
               "                         [--log-interval SECONDS]\n"
               "       quarry-server init FOLDER [--admin EMAIL] [--name NAME]...\n"
               "       quarry-server account (add | reset | remove | refuse) FOLDER EMAIL\n"
               "       quarry-server account (list | requests) FOLDER\n"
               "       quarry-server repository add FOLDER NAMESPACE KEY SCHEMA.xml\n"
               "       quarry-server repository list FOLDER\n"
               "       quarry-server grant FOLDER NAMESPACE KEY (read | write | admin) EMAIL...\n"
               "       quarry-server revoke FOLDER NAMESPACE KEY EMAIL...\n"
               "       quarry-server backup FOLDER FILE\n"
               "       quarry-server restore FOLDER FILE\n");
  return 2;
}

/// Says what is wrong with the command line: misuse.
int Misused(const std::string& text) {
  std::fprintf(stderr, "quarry-server: %s\n", text.c_str());
  return 2;
}

/// Misuse for the options left over or unreadable, when there are.
std::optional<int> Refused(const std::optional<std::string>& wrong, const Options& left) {
  if (wrong) return Misused(*wrong);
  if (!left.empty()) return Misused(left.begin()->first + " is no option of this command");
  return std::nullopt;
}

/// run FOLDER: the folder's store, certificate and key, held against a second server and a restore.
int Run(int argc, char** argv, Serving& serving) {
  if (argc < 3 || (argc - 3) % 2 != 0) return Usage();
  const Quarry::Server::Commands::Folder folder{argv[2]};
  Options options = Pairs(argc, argv, 3);
  if (const std::optional<int> status = Refused(TakeServingOptions(options, serving), options)) return *status;
  if (!std::filesystem::exists(folder.GetStore())) {
    std::fprintf(stderr, "quarry-server: %s is no server folder: make one with quarry-server init %s\n", argv[2],
                 argv[2]);
    return 1;
  }
  serving.database = folder.GetStore();
  serving.certificate = folder.GetCertificate();
  serving.key = folder.GetKey();
  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(serving.database.c_str()), path);
  const Vantor::File::Detail::Lock lock(path.GetView(), true);
  if (!lock.locked) {
    std::fprintf(stderr, "quarry-server: another quarry-server serves %s\n", argv[2]);
    return 1;
  }
  return Quarry::Server::Serve(serving);
}

/// The form of flags alone, which names every file itself (the tests' fixtures use it).
int RunFiles(int argc, char** argv, Serving& serving) {
  if (argc % 2 != 1) return Usage();
  Options options = Pairs(argc, argv, 1);
  if (options.count("--port") == options.count("--port-file")) return Usage();
  long long port = 0;
  if (auto wrong = TakeNumber(options, "--port", 1, 65535, port)) return Misused(*wrong);
  if (port != 0) serving.port = static_cast<int>(port);
  const std::optional<std::string> wrong = TakeServingOptions(options, serving);
  for (const auto& [name, field] : {std::pair<const char*, std::string*>{"--database", &serving.database},
                                    {"--certificate", &serving.certificate},
                                    {"--key", &serving.key},
                                    {"--seed", &serving.seed}}) {
    const auto found = options.find(name);
    if (found == options.end()) continue;
    *field = found->second;
    options.erase(found);
  }
  if (const std::optional<int> status = Refused(wrong, options)) return *status;
  if (serving.database.empty() || serving.certificate.empty() || serving.key.empty()) return Usage();
  return Quarry::Server::Serve(serving);
}

}  // namespace

int main(int argc, char** argv) {
  Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  const std::string word = argc > 1 ? argv[1] : "";
  if (Quarry::Server::Commands::IsCommand(word))
    return Quarry::Server::Commands::Run(std::vector<std::string>(argv + 1, argv + argc));
  Serving serving;
  if (word == "run") return Run(argc, argv, serving);
  if (word.rfind("--", 0) == 0) return RunFiles(argc, argv, serving);
  return Usage();
}
