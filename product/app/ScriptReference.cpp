// kerf_script_reference <folder>: writes Kerf's script reference, the
// Markdown pages of every name a script of Kerf's sees (ReferencePages.h),
// into folder, replacing the pages there; docs/script-reference holds them.
// It fails, naming each, when an argument has no name, a name has no
// description or a function a context registers is on no page: every
// binding is registered with both, and every one is written.

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Library.h"
#include "product/app/Start.h"
#include "product/editor/ScriptEnvironments.h"
#include "services/documentation/DocumentationWriter.h"
#include "services/documentation/MemoryDocumentation.h"
#include "services/documentation/ReferencePages.h"
#include "services/quarry/Session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTitle = "Kerf's script names";
constexpr const char* kIntroduction =
    "Every name a script of Kerf's sees, by namespace: the documentation writer's records of what Kerf binds, "
    "which the IDE's \"Documentation\" tab lists too. After each name, the contexts that have it: **program** (a "
    "program's global code and handlers, on the main thread), **processor** (its processor, on the audio thread) and "
    "**view** (a view's own context, on the main thread), then what it is; a method's description heads its "
    "signatures. The guide is [docs/scripting.md](../scripting.md).\n\n"
    "`kerf_script_reference docs/script-reference` (a program of the build) writes these pages; a test fails when "
    "they differ from what it writes.";

/// Whether name is an operator the language writes as syntax (a
/// constructor, a cast, arithmetic, [], foreach), which no page names.
bool IsSyntax(std::string_view name) {
  for (const char* reserved : Creator::DocumentationWriter::kReservedNames)
    if (name == reserved) return true;
  return false;
}

/// The functions of environment that no page holds a signature of ("name(").
void FindUnwritten(Vantor::VM::TBindings& environment, const Creator::ReferencePages& pages,
                   std::set<std::string>& unwritten) {
  const Vantor::VM::Detail::Bindings& registry = environment;
  for (const auto& entry : registry.GetExternalFunctions({Vantor::Key32(0u), Vantor::Key32(0u)}, ~0ull)) {
    const std::string name(entry.value.text.GetData(), entry.value.text.GetSize());
    if (name.empty() || IsSyntax(name)) continue;
    const std::string signature = " " + name + "(";
    const bool written = std::any_of(pages.begin(), pages.end(), [&](const auto& page) {
      return page.second.find(signature) != std::string::npos;
    });
    if (!written) unwritten.insert(name);
  }
}

/// Says each gap that fails the reference; whether there was one.
bool ReportGaps(const char* program, const Creator::ReferenceGaps& gaps, const std::set<std::string>& unwritten) {
  for (const std::string& name : gaps.unnamed)
    std::fprintf(stderr, "%s: %s: an argument without a name\n", program, name.c_str());
  for (const std::string& name : gaps.undescribed)
    std::fprintf(stderr, "%s: %s: no description\n", program, name.c_str());
  for (const std::string& name : unwritten)
    std::fprintf(stderr, "%s: %s: registered and on no page\n", program, name.c_str());
  return !gaps.unnamed.empty() || !gaps.undescribed.empty() || !unwritten.empty();
}

/// Writes pages into folder, removing the Markdown files it no longer holds.
bool WritePages(const std::filesystem::path& folder, const Creator::ReferencePages& pages) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
    if (entry.path().extension() == ".md" && !pages.count(entry.path().filename().string()))
      std::filesystem::remove(entry.path(), failed);
  for (const auto& [name, text] : pages) {
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) return false;
  }
  return !failed;
}

Creator::ReferencePages Document(Creator::ReferenceGaps& gaps, std::set<std::string>& unwritten) {
  const Vantor::Reference<Quarry::Session> session(&Quarry::Session::Aquire(false));
  // A view's names keep the GUI library's null objects; nothing is drawn.
  const Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("Script reference", *Vantor::File::FileSystem::Create(true));
  Vantor::GLX::Core::Desktop::Aquire(*pool, Vantor::System::Renderer::Configuration());
  const Vantor::Reference<Vantor::GLX::Library, false> gui(
      &Vantor::GLX::AquireLibrary(*pool, Vantor::System::Renderer::Configuration()));
  const Kerf::Editor::ScriptEnvironments environments;
  struct Context {
    const char* name;
    Vantor::VM::TBindings& environment;
    Vantor::Reference<Creator::MemoryDocumentation> database = Creator::MemoryDocumentation::Create();
  };
  Context contexts[] = {{"program", environments.GetProgram()},
                        {"processor", environments.GetProcessor()},
                        {"view", environments.GetView()}};
  Creator::DocumentedContext documented[3];
  for (unsigned int i = 0; i < 3; ++i) {
    Creator::UpdateDocumentation(contexts[i].environment, Vantor::CStringView(contexts[i].name), *contexts[i].database);
    contexts[i].database->ListNamespaces();
    documented[i] = {contexts[i].name, contexts[i].database.Get()};
  }
  Creator::ReferencePages pages = Creator::MakeReferencePages(documented, kTitle, kIntroduction, &gaps);
  for (Context& context : contexts) FindUnwritten(context.environment, pages, unwritten);
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // The writer's own text files go to a caches folder of the run's own.
  char scratch[] = "/tmp/kerf-script-reference-XXXXXX";
  if (!mkdtemp(scratch)) return 1;
  setenv("KERF_FOLDER_CACHES", scratch, 1);
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  Kerf::Start();
  Creator::ReferenceGaps gaps;
  std::set<std::string> unwritten;
  const bool written = WritePages(argv[1], Document(gaps, unwritten));
  platform.Release();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  if (!written) std::fprintf(stderr, "%s: could not write the pages into %s\n", argv[0], argv[1]);
  const bool gapped = ReportGaps(argv[0], gaps, unwritten);
  return written && !gapped ? 0 : 1;
}
