/*
 * Supplies the engine, components and documents that the engine tests are built from. A TestEngine
 * creates Part components on request and registers them; they write to the engine's log as they
 * process, and keep the variables and chunk versions they are given for a test to read.
 * PartFactory creates the same parts through the product callback instead, with a log of the
 * caller's choice. The remaining helpers build document bytes, and the fixture template joins an
 * attached engine to a document network.
 */
#pragma once

#include "audio/network/Document.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/file/PropertySet.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iComponent.h"
#include "instrument/engine/iContentReference.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Plexa::Engine::Testing {

using Nodal::Testing::Make;
using Nodal::Testing::Text;

/// A component of one 32-bit value that can process: its function adds its
/// id to a shared log each block.
class Part : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Part, Nodal::Component, "Plexa::Engine::Testing::Part")

  Part(Nodal::Core::Access& access, Vantor::Key32 key, std::uint32_t priority, std::vector<int>* log)
      : DynamicComponentOf(access, key, kPersistent), mPriority(priority), mLog(log) {}

  Vantor::WString GetClassName() const override { return L"Part"; }
  std::uint32_t GetPriority() const override { return mPriority; }
  // Called when the network refreshes. A part that does not process returns with the function
  // untouched, which tells the module to leave it out; it is still counted. Otherwise the part
  // hands itself over as the data, which Process and Again get back through GetData.
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override {
    ++refreshes;
    if (!processes) return;
    function = &Process;
    data = this;
  }
  Vantor::Object& operator()(Vantor::Key32 key, Vantor::Object& argument) override {
    // The key says what the argument is, so the cast is made only for this message. The base class
    // still receives every message, this one included.
    if (key == Module::kSetVariableMessage) {
      const auto& variable = static_cast<Module::Variable&>(argument).GetValue();
      variables.emplace_back(variable.Get<0>().GetValue(), variable.Get<1>().GetBits());
    }
    return DynamicComponentOf::operator()(key, argument);
  }

  void OnReset() override { value = 0; }
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) override {
    decodedVersion = version;
    // Reads exactly four bytes, whatever the version; a longer block is left partly unread.
    Vantor::Data::Decode(decoder, value);
  }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    Vantor::Data::Encode(encoder, value);
    // The version of the block, which comes back as the first argument of OnDecode.
    return 1;
  }

  /// Logs its key's value; after the first block its second function runs.
  static void Process(ProcessInfo& info) noexcept {
    auto& part = info.GetData<Part>();
    part.mLog->push_back(static_cast<int>(part.GetKey().GetValue()));
    part.frames = info.frames;
    // Takes effect from the next block; the current one has already been logged. Again does not
    // set the function back.
    if (part.switches) info.function = &Again;
  }
  // Logs the negated key to tell its blocks from those of Process, and leaves frames at what
  // Process stored.
  static void Again(ProcessInfo& info) noexcept {
    auto& part = info.GetData<Part>();
    part.mLog->push_back(-static_cast<int>(part.GetKey().GetValue()));
  }

  std::int32_t value = 0;
  // Starts at a value that OnEncode does not return, so a part that was never decoded can be
  // recognised.
  std::uint16_t decodedVersion = 0xFFFF;
  // Read in OnRefresh, so a change needs a refresh to count, whereas switches is read during each
  // Process call.
  bool processes = true;
  bool switches = false;
  unsigned int refreshes = 0;
  unsigned int frames = 0;
  // The key and raw bits of each variable, in order of arrival.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> variables;

 private:
  std::uint32_t mPriority;
  // Not owned: the vector must outlive the part, and it must not be null once the part processes.
  std::vector<int>* mLog;
};

/// While it lives, the product makes Parts for component-creation requests
/// of the Part class (logging into log) and answers nothing else.
class PartFactory {
 public:
  // Keeps the callback that was registered before, for the destructor to put back. The log pointer
  // is static because Make is called without an instance, so only one factory should live at a
  // time.
  explicit PartFactory(std::vector<int>& log) : mPrevious(RegisterCallback(&Make)) { sLog = &log; }
  ~PartFactory() {
    RegisterCallback(mPrevious);
    sLog = nullptr;
  }
  // A copy would restore the previous callback a second time and clear the shared log pointer
  // early.
  PartFactory(const PartFactory&) = delete;
  PartFactory& operator=(const PartFactory&) = delete;

  static Vantor::Array<unsigned char> Make(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
    // The argument is three 64-bit words: the address of the edit handle, the key of the wanted
    // class and the key for the new component. An empty answer means the request was not handled.
    if (id != kCreateComponentRequest || argument.GetSize() != 24) return {};
    std::uint64_t words[3];
    // Copied because a view of bytes does not promise the alignment that 64-bit words need.
    std::memcpy(words, argument.GetData(), sizeof words);
    if (words[1] != Part::kObjectType.GetKey().GetValue()) return {};
    auto& access = *reinterpret_cast<Nodal::Core::Access*>(static_cast<std::uintptr_t>(words[0]));
    // The name is qualified because this class's own Make hides the helper.
    Part& part = Nodal::Testing::Make<Part>(access, Vantor::Key32(static_cast<std::uint32_t>(words[2])), 0, sLog);
    return WriteAddress(&part);
  }

 private:
  static inline std::vector<int>* sLog = nullptr;
  CallbackTable mPrevious;
};

// The 77 is the product id that engines start with and return to on reset, and 0x3000000 the chunk
// version they write. Being inline, it is a single record shared by all the tests that include
// this header, not one for each source file.
inline const Class kTestClass(77, L"Test Engine", Vantor::Key32("TestEngine"), 3, 0x3000000, L"tst");

/// An engine module whose components the test adds.
class TestEngine : public Module {
  VANTOR_OBJECT_CLASS(TestEngine, Module, "Plexa::Engine::Testing::TestEngine")

  explicit TestEngine(Nodal::Network& network, const Class& engineClass = kTestClass) : Module(network, engineClass) {}

  /// Notes the rest of a content reference's chunk.
  void OnSetProperty2(Vantor::Address address, const void* value) override {
    if (address == Vantor::Address::Of<Vantor::ArrayViewOfType<const unsigned char>>(kContentReferenceClass)) {
      const auto& bytes = *static_cast<const Vantor::ArrayViewOfType<const unsigned char>*>(value);
      // Copied into a string because the view does not own its bytes. The property is still passed
      // on to Module below.
      contentRest.push_back(Nodal::Testing::Bytes(bytes));
    }
    Module::OnSetProperty2(address, value);
  }

  Part& AddPart(std::uint32_t key, std::uint32_t priority) {
    Part& part = Make<Part>(GetAccess(), Vantor::Key32(key), priority, &log);
    // Registration order decides the part's place among the static components, and so which block
    // of a chunk it reads.
    RegisterStaticComponent_(part);
    return part;
  }
  // Lets code outside the class attach the engine and create components on it.
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

  std::vector<int> log;
  std::vector<std::string> contentRest;
};

/// The chunk of a content-reference document.
inline std::string ContentReference(const std::wstring& extension, std::uint32_t databaseClass, std::uint32_t recordId,
                                    const std::string& rest = "") {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, Vantor::WStringView(extension.data(), static_cast<unsigned int>(extension.size())));
  Vantor::Data::Encode(encoder, databaseClass);
  Vantor::Data::Encode(encoder, recordId);
  // Written without a length of its own, so the rest runs to the end of the chunk.
  encoder.Write(rest.data(), rest.size());
  return Nodal::Testing::Bytes(bytes.GetView());
}

/// A document of another class, as the cloud locator's preload documents
/// are: its chunk is given.
class ForeignDocument final : public Nodal::Detail::iFileFormat {
 public:
  ForeignDocument(Vantor::Key32 classId, std::string chunk) : mClassId(classId), mChunk(std::move(chunk)) {}

  /// The whole document file.
  std::string Encode() const {
    // Left empty: the encoded file carries the class id and the chunk, with no properties set.
    const Vantor::File::PropertySet properties;
    return Nodal::Testing::Bytes(Nodal::Detail::EncodeDocument(*this, properties).GetView());
  }

  Vantor::Key32 OnGetClassID() const override { return mClassId; }
  Vantor::WStringView OnGetFileExtension() const override { return {}; }
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override {
    encoder.Write(mChunk.data(), mChunk.size());
    return 1;
  }
  void OnResetComponents() override {}
  // Decoding and both imports refuse, as this document is only meant to be encoded; the error text
  // is left as it was.
  bool OnDecodeChunk(std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) override { return false; }
  bool OnImportChunk(Vantor::Key32, std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) override {
    return false;
  }
  bool OnImport(Vantor::WStringView, Vantor::WString&) override { return false; }

 private:
  Vantor::Key32 mClassId;
  std::string mChunk;
};

/// A document network holding one attached test engine, on Base's fixture.
template <class Base>
class EngineTestOf : public Base {
 protected:
  // The base class and the engine member below are initialised before this body runs, so both the
  // network and the engine exist when they are joined. The network is named through this because
  // Base is a template parameter.
  EngineTestOf() { engine.Attach(this->network->GetRoot().GetAccess(engine.Edit())); }

  TestEngine& engine = Make<TestEngine>(*this->network);
};

using EngineTest = EngineTestOf<Nodal::Testing::DocumentTest>;
/// With a folder of its own on disk.
using DiskEngineTest = EngineTestOf<Nodal::Testing::DiskDocumentTest>;

}  // namespace Plexa::Engine::Testing
