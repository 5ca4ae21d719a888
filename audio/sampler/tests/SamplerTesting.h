#pragma once

#include "audio/dsp/tests/SampleTesting.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/Map.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/tests/TestEngine.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Sampler::Testing {

inline void Configure(Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 30;
  config.defaultPolyphony = 16;
  config.modEnvCount = 2;
  config.lfoCount = 2;
  config.randomSourceCount = 2;
}

inline Class& TestClass() {
  static Class engineClass(42, L"Test Sampler", Vantor::Key32("TestSampler"), 1, L"tsm", &Configure);
  return engineClass;
}

/// One record of a sampler edit as the component's handlers saw it: its
/// handler's key and the index after it (-1 when it has none).
struct SeenRecord {
  std::uint32_t key;
  int index;
  bool operator==(const SeenRecord&) const = default;
};

/// Handlers for the keys that make every record of them file (its
/// after-image one byte) and note its context, in place of the sampler's
/// own: what an edit records is seen without its undo.
class RecordSpy {
 public:
  template <std::uint32_t... kKeys>
  static void On(Global& tables) {
    (tables.GetTransactionHandlers().Insert(Vantor::Key32(kKeys), TransactionHandler{&Begin<kKeys>, &End, &Undo}),
     ...);
  }
  static std::vector<SeenRecord>& Seen() {
    static std::vector<SeenRecord> seen;
    return seen;
  }

 private:
  template <std::uint32_t kKey>
  static void Begin(ComponentImpl&, Vantor::Data::Decoder& context, Vantor::Data::Encoder&) {
    std::uint16_t index = 0;
    const bool indexed = context.GetRemaining() >= 2;
    if (indexed) Vantor::Data::Decode(context, index);
    Seen().push_back({kKey, indexed ? int{index} : -1});
  }
  static void End(ComponentImpl&, Vantor::Data::Decoder&, Vantor::Data::Encoder& after) {
    Vantor::Data::Encode(after, std::uint8_t{1});
  }
  static void Undo(ComponentImpl&, Vantor::Data::Decoder&, bool) {}
};

/// What a stored state read for a missing file leaves: the stored range under key.
inline void Remember(Zone& zone, Vantor::Key32 key, std::int32_t start, std::int32_t length) {
  using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{}) ByteArray());
  Vantor::Data::Encoder encoder(static_cast<ByteArray&>(*bytes).GetValue());
  Vantor::Data::Detail::EncodeArgumentsR(encoder, start, length);
  zone.GetProperties().OnStoreObject(Vantor::Address::Of<ByteArray>(key), bytes);
}

/// The trim and loop pairs a zone stores: trim start and length, loop start and length.
inline std::vector<std::int32_t> Stored(const Zone& zone) {
  Vantor::Array<unsigned char> block;
  Vantor::Data::Encoder encoder(block);
  zone.Store(encoder);
  Vantor::Data::Decoder decoder(block.GetView());
  std::int32_t trimStart = 0, trimLength = 0, loopStart = 0, loopLength = 0;
  float fade = 0.0f;
  std::uint32_t flags = 0;
  Vantor::Data::Detail::DecodeArgumentsR(decoder, trimStart, trimLength, fade, flags, loopStart, loopLength);
  return {trimStart, trimLength, loopStart, loopLength};
}

/// A document network over its own pool holding one attached test engine,
/// in a folder of its own with the sample library held.
class SamplerTest : public DSP::Testing::SampleTest {
 protected:
  SamplerTest() { engine.Attach(network->GetRoot().GetAccess(engine.Edit())); }

  TestEngine& MakeEngine(Class& engineClass = TestClass()) {
    return *new (Vantor::Heap{}) TestEngine(*network, engineClass);
  }

  /// A WAV of frames frames of a 440 Hz sine made by sox, then its effects
  /// (" gain -3").
  Vantor::Reference<DSP::Sample> Wav(const std::string& name, unsigned int frames = 4410, unsigned int channels = 1,
                                     unsigned int rate = 44100, const std::string& effects = "") {
    int status = 0;
    Run("sox -r " + std::to_string(rate) + " -n -b 16 -c " + std::to_string(channels) + " " + Native(name) +
            " synth " + std::to_string(frames) + "s sine 440" + effects,
        &status);
    EXPECT_EQ(status, 0) << "sox makes the sample";
    return Retrieve(name);
  }

  ComponentImpl& Component() const noexcept { return engine.GetComponent(); }
  /// The description of the network's newest undo step.
  std::wstring NewestStep() const {
    return Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())).GetView());
  }
  GroupImpl& FirstGroup() const noexcept { return GroupImpl::Of(*Component().GetGroups().begin()); }

  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Networks"), *fileSystem);
  Vantor::Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  TestEngine& engine = MakeEngine();
};

}  // namespace Sampler::Testing
