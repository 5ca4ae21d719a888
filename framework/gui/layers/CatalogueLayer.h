#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/TBinder.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/render/LayerProperties.h"

// What every kind of the layer catalogue shares. A kind's creation function
// fills the kind's properties record from the layer string, and its flag
// byte, ANDed with the kind's mask, picks an entry of one of the kind's
// tables of 2^N implementations (CreateImplementationBinder); the entry
// copies the record into a new implementation of those features. Bits 0 to
// 3 are always LayerProperties' (indent, width, height, bound colour).
//
// A kind is a class over CatalogueLayer<Record> with
//
//   Record           its properties record
//   kFlags           N, the bits of its index
//   NeedsState(i)    whether implementation i reads object data, and so
//                    needs per-object state (by default: with a bound
//                    colour)
//
// The implementations keep their records; what they draw comes with the
// layer bodies.

namespace Vantor::GLX::Detail {

/// The value text of key in table, or null.
inline const CStringView* FindProperty(const PropertyTable& table, Key32 key) noexcept {
  return table.SearchValue(key, static_cast<const CStringView*>(nullptr));
}

/// The common properties, in their order: "indent" and "offset", "size"
/// with "align", "colour".
inline void ParseCommon(const PropertyTable& table, LayerProperties& properties) {
  ParseIndent(table, properties);
  ParseSize(table, properties, kAlignmentKeys);
  ParseColour(table, properties);
}

/// Whether an implementation index has the bound-colour bit.
constexpr bool BindsColour(unsigned int index) noexcept { return (index & LayerProperties::kColourBound) != 0; }

/// The part of a catalogue layer every implementation of its kind shares.
template <class Record>
class CatalogueLayer : public Layer {
 public:
  static constexpr bool NeedsState(unsigned int index) noexcept { return BindsColour(index); }

  const Record& GetRecord() const noexcept { return mRecord; }
  /// Which of the kind's tables made it (the orientation for lines, else 0).
  unsigned int GetTable() const noexcept { return mTable; }
  /// Its entry in that table: the features it was made for.
  unsigned int GetIndex() const noexcept { return mIndex; }

 protected:
  CatalogueLayer(const Record& record, unsigned int table, unsigned int index, bool needsState)
      : Layer(needsState), mRecord(record), mTable(table), mIndex(index) {}

 private:
  Record mRecord;
  unsigned int mTable;
  unsigned int mIndex;
};

/// Entry kIndex of table kTable of Kind.
template <class Kind, unsigned int kTable, unsigned int kIndex>
class CatalogueImplementation final : public Kind {
 public:
  explicit CatalogueImplementation(const typename Kind::Record& record)
      : Kind(record, kTable, kIndex, Kind::NeedsState(kIndex)) {}

  void OnDraw(Core::Matrix&, const Size&, Vantor::Object&, bool) const override {}
};

/// The creation entries of table kTable of Kind, for TBinder.
template <class Kind, unsigned int kTable = 0>
struct CreateImplementationBinder {
  using Function = const Layer& (*)(const typename Kind::Record& record);

  template <unsigned int kIndex>
  static const Layer& Create(const typename Kind::Record& record) {
    return *new (Heap{}) CatalogueImplementation<Kind, kTable, kIndex>(record);
  }

  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &Create<Vantor::Detail::FlagIndex<kFlags...>()>;
  }
};

/// The creation entries of a kind's own implementations, for TBinder: Owner
/// makes implementation kFlags from a record with CreateImplementation<kFlags...>.
template <class Owner, class Record>
struct ImplementationBinder {
  using Function = const Layer& (*)(const Record& record);

  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &Owner::template CreateImplementation<kFlags...>;
  }
};

/// The binder of Kind's table kTable: the kind's own (Kind::Binder<kTable>)
/// once its implementations draw, else the catalogue's placeholder.
template <class Kind, unsigned int kTable>
struct BinderOf {
  using Type = CreateImplementationBinder<Kind, kTable>;
};
template <class Kind, unsigned int kTable>
  requires requires { typename Kind::template Binder<kTable>; }
struct BinderOf<Kind, kTable> {
  using Type = typename Kind::template Binder<kTable>;
};

/// The entries of Kind's table kTable.
template <class Kind, unsigned int kTable = 0>
inline constexpr const auto& kImplementations =
    Vantor::Detail::TBinder<typename BinderOf<Kind, kTable>::Type, Kind::kFlags>::kFunctions;

/// Makes the implementation of record's features from Kind's table kTable.
template <class Kind, unsigned int kTable = 0>
const Layer& CreateImplementation(const typename Kind::Record& record, unsigned char flags) {
  constexpr unsigned int kMask = (1u << Kind::kFlags) - 1u;
  return kImplementations<Kind, kTable>[flags & kMask](record);
}

}  // namespace Vantor::GLX::Detail
