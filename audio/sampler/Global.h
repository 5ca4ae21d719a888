#pragma once

#include "audio/network/MatrixMap.h"
#include "audio/network/VoiceFXMap.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"

#include <cstdint>

namespace Sampler {

class Class;
class ComponentImpl;

/// The routines of one kind of undoable sampler edit, found by the 32-bit
/// key its record's context starts with: begin writes the before-image, end
/// the after-image, undo applies one of them (redo: the after-image).
struct TransactionHandler {
  using Encode = void (*)(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
  using Undo = void (*)(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);

  Encode begin = nullptr;
  Encode end = nullptr;
  Undo undo = nullptr;
};

/// The parameter tables of a sampler class: what every group of every
/// engine of the class shares (the voice-effect map of four slots of two
/// parameters, the matrix map of its sources and destinations, the handlers
/// of its undoable edits). Built by the first engine of the class, held by
/// each engine's component, and gone with the last, so the next engine
/// builds them anew. Read-only while shared.
class Global : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Global, Vantor::Object, "Sampler::Global")
 public:
  using TransactionHandlers = Vantor::Sequence<Vantor::Key32, TransactionHandler>;
  /// Legacy id (up to eight ASCII characters, the first in the lowest byte) to key.
  using LegacyIds = Vantor::Sequence<std::uint64_t, Vantor::Key32>;

  /// Voice-effect slots per group and parameters per slot.
  static constexpr unsigned int kFxSlots = 4;
  static constexpr unsigned int kFxParamsPerSlot = 2;

  /// The tables of engineClass: its cached ones, or new ones. Needs the
  /// network library.
  static Vantor::Reference<Global> Aquire(Class& engineClass);
  /// Clears the class's cached pointer.
  ~Global() override;

  Class& GetEngineClass() const noexcept { return mClass; }
  Nodal::Matrix::Map& GetMatrixMap() const noexcept { return *mMatrixMap; }
  Nodal::VoiceFX::Map& GetVoiceFXMap() const noexcept { return *mVoiceFXMap; }
  const TransactionHandlers& GetTransactionHandlers() const noexcept { return mHandlers; }
  /// The legacy ids of group k's parameter component (k x 2^32 + 0xEF9708AF)
  /// to its key (k x 65536 + 1), for k = 0 to 255.
  const LegacyIds& GetLegacyGroupComponents() const noexcept { return mLegacyGroupComponents; }
  /// The legacy names of the parameters whose names changed, to their keys.
  const LegacyIds& GetLegacyParameterNames() const noexcept { return mLegacyParameterNames; }

 private:
  explicit Global(Class& engineClass);

  Class& mClass;
  Vantor::Reference<Nodal::Matrix::Map> mMatrixMap;
  Vantor::Reference<Nodal::VoiceFX::Map> mVoiceFXMap;
  TransactionHandlers mHandlers;
  LegacyIds mLegacyGroupComponents;
  LegacyIds mLegacyParameterNames;
};

}  // namespace Sampler
