#pragma once

#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/ParamTransaction.h"
#include "audio/network/tests/DocumentTesting.h"

#include <utility>
#include <vector>

namespace Nodal::Testing {

/// The parameters of ParamTest, in index order, each on a page of its own.
enum : std::uint16_t { kGain, kTune, kLoop, kVoices, kMode, kParamCount };

inline Vantor::Array<Vantor::WString> Labels(std::initializer_list<const wchar_t*> texts) {
  Vantor::Array<Vantor::WString> labels;
  for (const wchar_t* text : texts) labels.Append(Vantor::WString(text));
  return labels;
}

/// A document module whose parameter component holds five parameters:
/// Gain (real -2 to 2, step 0.5), Tune (real 0 to 1, default 0.5), Loop
/// (bool), Voices (integer 1 to 16, default 4) and Mode (three labels);
/// parameter i on page bit i.
class ParamTest : public DocumentTest {
 protected:
  ParamTest() {
    using Param::Properties;
    Add(Vantor::Key32("Gain"), *new (Vantor::Heap{}) Properties(L"Gain", -2.0f, 2.0f, 0.5f, 0.0f, *kAsReal, 0));
    Add(Vantor::Key32("Tune"), *new (Vantor::Heap{}) Properties(L"Tune", 0.0f, 1.0f, 0.0f, 0.5f, *kAsReal, 0));
    Add(Vantor::Key32("Loop"), *new (Vantor::Heap{}) Properties(L"Loop", false, 0));
    Add(Vantor::Key32("Voices"), *new (Vantor::Heap{}) Properties(L"Voices", 1, 16, 4, 0));
    Add(Vantor::Key32("Mode"), *new (Vantor::Heap{}) Properties(L"Mode", Labels({L"A", L"B", L"C"}), 0u, 0));
    component.Populate(document.Edit(), *allocation);
  }

  /// A version-1 payload of these keys and values.
  static Vantor::Array<unsigned char> Payload(const std::vector<std::pair<Vantor::Key32, DSP::Integral32>>& entries) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(entries.size()));
    for (const auto& entry : entries) Vantor::Data::Encode(encoder, entry.first);
    for (const auto& entry : entries) Vantor::Data::Encode(encoder, entry.second.GetBits());
    return bytes;
  }

  void Decode(std::uint16_t version, const Vantor::Array<unsigned char>& payload) {
    Vantor::Data::Decoder decoder(payload.GetView());
    component.OnDecode(version, decoder, false);
  }

  DSP::Integral32 Value(std::uint16_t index) const { return allocation->GetValue(index); }

  Document& document = AddDocument();
  Param::Component& component = Make<Param::Component>(document.Edit(), Vantor::Key32("Params"));
  Vantor::Reference<Param::Allocation> allocation{new (Vantor::Heap{}) Param::Allocation(kParamCount)};

 private:
  void Add(Vantor::Key32 key, Param::Properties& description) {
    const auto page = static_cast<std::uint8_t>(1u << allocation->GetCount());
    allocation->AddParam(document.Edit(), page, key, description);
  }
};

}  // namespace Nodal::Testing
