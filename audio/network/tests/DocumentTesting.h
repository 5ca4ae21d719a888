/*
 * Supplies the pieces the document tests share: a component with one number, a document module
 * that logs what is asked of it, and fixtures that build a network around them. A Document writes
 * the blocks of its components one after another and reads them back with the same loop, so
 * reading relies on the same components in the same order. Test code changes values through Set
 * for an undoable edit or writes the field directly to bypass the history. The log of the network
 * goes to one list for the whole process, which a fixture empties when it starts.
 */
#pragma once

#include "audio/network/Component.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/Log.h"
#include "audio/network/Transaction.h"
#include "framework/core/Address.h"
#include "framework/core/Allocator.h"
#include "framework/core/Hex.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace Nodal::Testing {

// Allocates on the library's heap and returns a plain reference that owns nothing. The caller has
// to attach the object or put it in a Reference.
template <class T, class... Arguments>
T& Make(Arguments&&... arguments) {
  return *new (Vantor::Heap{})
      T(std::forward<Arguments>(arguments)...);
}

// Passing the size keeps zero bytes, where a plain C string would end at the first.
inline std::string Bytes(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

// The view borrows the bytes, so the string must outlive it and must not change meanwhile.
inline Vantor::ArrayViewOfType<const unsigned char> View(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size())};
}

/// Bytes as hex digits, so that a mismatch shows where.
inline std::string Hex(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  const Vantor::CString text = Vantor::Data::BytesToHex(bytes, true);
  return std::string(text.GetData(), text.GetSize());
}

inline std::wstring Text(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

/// What fileSystem opens for path, or "missing".
inline std::string Opened(Vantor::File::FileSystem& fileSystem, const std::wstring& path) {
  const Vantor::File::FileSystem::Lock lock(fileSystem);
  Vantor::WString name(path.c_str());
  // Open fills in the time and the locator; both are dropped here.
  std::uint64_t time = 0;
  Vantor::Key32 locator;
  Vantor::File::InStream stream = fileSystem.Open(lock, name, time, locator);
  if (!stream.file->Status()) return "missing";
  std::string bytes(static_cast<std::size_t>(stream.remaining), '\0');
  // Cuts the string to what was really read, so a short read does not leave zero bytes at the end.
  bytes.resize(stream.Read(bytes.data(), static_cast<unsigned int>(bytes.size())));
  return bytes;
}

/// A component holding one number; every Set is an undoable edit.
class Number : public Component {
  VANTOR_OBJECT_CLASS(Number, Component, "Nodal::Testing::Number")

  static constexpr std::uint16_t kVersion = 1;

  Number(Core::Access& access, Vantor::Key32 key, Persistency persistency = kPersistent)
      : Component(access, key, persistency) {}

  void Set(std::int32_t value, const wchar_t* description = L"Set") {
    // The record opens before the assignment and closes when the scope ends, so it encloses the
    // change: its before image has the old value and its after image the new one.
    const Record record(*this, description);
    value_ = value;
  }

  void OnReset() override { value_ = 0; }
  // Reads the same 4 bytes whatever the version says, and notes the arguments for the tests.
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override {
    decodedVersion = version;
    decodedForUndo = undo;
    Vantor::Data::Decode(decoder, value_);
  }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    Vantor::Data::Encode(encoder, value_);
    return kVersion;
  }
  // Counts the calls, so a test can tell that data is released once and not again on a second
  // detach.
  bool OnReleaseData(void*) override {
    ++releases;
    return true;
  }
  Vantor::Object& operator()(Vantor::Key32 key, Vantor::Object& argument) override {
    // Logged before the base class handles the call, so the base behaviour is kept.
    calls.push_back(key.GetValue());
    return Component::operator()(key, argument);
  }

  // Public, so that a test can set a value without making a history step.
  std::int32_t value_ = 0;
  std::uint16_t decodedVersion = 0;
  bool decodedForUndo = false;
  unsigned int releases = 0;
  std::vector<unsigned int> calls;
};

/// A document module whose chunk is its components' blocks in attach order.
/// It records what the document layer and the network ask of it.
class Document : public Module {
  VANTOR_OBJECT_CLASS(Document, Module, "Nodal::Testing::Document")

  static constexpr Vantor::Key32 kClass{"Nodal::Testing::Document"};
  static constexpr std::uint32_t kChunkVersion = 7;

  explicit Document(Network& network, Vantor::Key32 classId = kClass) : Module(network, classId) {}

  // Opens the module's access to tests, which need it for attaching, detaching and reordering.
  Core::Access& Edit() noexcept { return GetAccess(); }
  Number& AddNumber(Vantor::Key32 key, Component::Persistency persistency = Component::kPersistent) {
    return Make<Number>(GetAccess(), key, persistency);
  }
  // The index counts in walk order and must be below the number of components. Neither the step
  // past the end nor the cast is checked, so the components up to it must be Numbers.
  Number& NumberAt(unsigned int index) {
    auto it = GetComponents().begin();
    while (index-- > 0) ++it;
    return static_cast<Number&>(*it);
  }

  Vantor::WStringView OnGetFileExtension() const override { return L"test"; }
  // The blocks follow each other without a count or keys. Components that are not persistent add
  // nothing.
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override {
    for (const Component& component : GetComponents()) component.Encode(encoder);
    return kChunkVersion;
  }
  void OnResetComponents() override {
    ++resets;
    for (Component& component : GetComponents()) component.Reset();
  }
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session, Vantor::WString& error) override {
    // Copied before any component reads, so the log has the whole chunk even if it is refused.
    decodes.push_back({version, session, Bytes({chunk.GetCursor(), static_cast<unsigned int>(chunk.GetRemaining())})});
    // The error text is set apart from the result, so a test can also have a chunk accepted with a
    // message.
    if (!chunkError.empty()) error = chunkError.c_str();
    if (!probe.empty()) probed.push_back(Probe());
    // Refusing comes before the first component is decoded, so their values stay as they were.
    if (refuseChunk) return false;
    for (Component& component : GetComponents()) component.Decode(chunk, false);
    return true;
  }
  bool OnImportChunk(Vantor::Key32 classId, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override {
    // An import continues as a normal decode and therefore also adds an entry to decodes.
    importedClasses.push_back(classId.GetValue());
    return OnDecodeChunk(version, chunk, session, error);
  }
  bool OnImport(Vantor::WStringView fileName, Vantor::WString& error) override {
    imports.push_back(Text(fileName));
    // Notes the error text as it comes in, which shows what the caller had put there before
    // asking.
    importErrors.push_back(Text(error));
    return acceptImport;
  }
  void OnRelocateResources(const RelocationMap& relocations) override {
    // The paths are copied, so they can be compared after the map is gone.
    for (const auto& entry : relocations) relocated.emplace_back(Text(entry.key), Text(entry.value));
  }
  /// Counts "Update"; onUpdate runs last, as it may end the module.
  void OnSetProperty2(Vantor::Address address, const void* value) override {
    Module::OnSetProperty2(address, value);
    // Other properties are passed to the base class but not counted.
    if (address != Vantor::Address::Of<Detail::Message>(kUpdate)) return;
    ++updates;
    if (onUpdate) onUpdate(*this);
  }

  /// What the network's file system opens for probe, or "missing".
  std::string Probe() { return Opened(GetNetwork().GetFileSystem(), probe); }

  struct Decoded {
    std::uint32_t version;
    bool session;
    std::string chunk;
  };

  bool refuseChunk = false;
  bool acceptImport = false;
  std::wstring chunkError;
  /// A path OnDecodeChunk opens through the file system, noting what it finds in probed.
  std::wstring probe;
  std::vector<std::string> probed;
  unsigned int resets = 0;
  unsigned int updates = 0;
  // A function pointer takes only lambdas without captures, so a handler needs the document or
  // static data to keep state.
  void (*onUpdate)(Document& document) = nullptr;
  std::vector<Decoded> decodes;
  std::vector<unsigned int> importedClasses;
  std::vector<std::wstring> imports;
  std::vector<std::wstring> importErrors;
  std::vector<std::pair<std::wstring, std::wstring>> relocated;
};

/// What the network's log received, and how.
struct LogLine {
  Vantor::Debug::LogType type;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Static because the log callback captures nothing. It outlives the fixtures, so lines stay in it
// until the next DocumentTest is constructed.
inline std::vector<LogLine>& CapturedLog() {
  static std::vector<LogLine> lines;
  return lines;
}

/// A document network over a file system that opens plain paths, with the
/// network library held and the network's log captured.
class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    // Attaching the locator needs this lock, which is held until the constructor ends.
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    Vantor::File::CreateStandardLocator()->Attach(lock, false);
    CapturedLog().clear();
    Core::log.SetOutput([](Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
      CapturedLog().push_back({type, std::string(text.GetData(), text.GetSize())});
    });
  }
  // Runs before the members are destroyed, so what the network logs while it goes down is
  // discarded.
  ~DocumentTest() override { Core::log.SetOutput(&Vantor::Debug::Namespace::Discard); }

  /// A new document module attached under parent (the root by default).
  Document& AddDocument(Module* parent = nullptr, Vantor::Key32 classId = Document::kClass) {
    // The tree keeps the document alive; the returned reference is valid only as long as it stays
    // attached or is held elsewhere. Attaching also resets it once, so resets starts at 1.
    Document& document = Make<Document>(*network, classId);
    Module& under = parent ? *parent : network->GetRoot();
    document.Attach(under.GetAccess(document.Edit()));
    return document;
  }

  // The order of these members matters: the pool is built on the file system, the library and the
  // network on the pool. They are destroyed in reverse, so the network goes first.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *fileSystem);
  Vantor::Reference<Library> library{&AquireLibrary(*pool)};
  Vantor::Reference<Network, false> network{&Make<Network>(*pool)};
};

/// A document test with a folder of its own on disk.
class DiskDocumentTest : public DocumentTest {
 protected:
  DiskDocumentTest() {
    // mkdtemp replaces the X characters in place, so this must be a writable array. It picks a new
    // name each time, which keeps tests that run side by side apart.
    char pattern[] = "/tmp/kerf-nodal-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  ~DiskDocumentTest() override {
    // With an error code remove_all reports failures instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  std::string Native(const std::string& name) const { return mFolder + "/" + name; }
  Vantor::WString Path(const std::string& name) const {
    Vantor::WString wide;
    const std::string native = Native(name);
    // The native name is UTF-8 bytes while the file system takes wide text, so names beyond ASCII
    // need this decoding.
    Vantor::DecodeUTF8(Vantor::CStringView(native.data(), static_cast<unsigned int>(native.size())), wide);
    return wide;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    // An existing file is replaced. The temporary stream closes at the end of the statement, so
    // the data is written out when the call returns.
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string mFolder;
};

}  // namespace Nodal::Testing
