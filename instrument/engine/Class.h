#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

#include <cstdint>

namespace Plexa::Engine {

/// The record of one kind of engine module: the numbers and texts its
/// modules, documents and the online content share. Usually a static object
/// of the product; every record joins one process-wide list in the order
/// records are constructed, and none is ever destroyed while modules of its
/// kind exist.
///
/// A root class stands for itself; a derived class (the event player's)
/// names another class as its root, whose id and name its modules report
/// as their product.
class Class {
 public:
  /// The key of "Standard", the default standard-component key.
  static constexpr Vantor::Key32 kStandardComponentKey{"Standard"};

  /// A null class: "Null", the empty key, its own root, versions 0 (the
  /// framework's own is Plexa::nullclass).
  Class();
  /// A root class; its initial preset is empty.
  Class(std::uint32_t id, Vantor::WStringView name, Vantor::Key32 key, std::uint32_t version,
        std::uint32_t chunkVersion, Vantor::WStringView extension,
        Vantor::Key32 componentKey = kStandardComponentKey);
  /// A class of parent's root: id 0, the standard component key of "Standard".
  Class(const Class& parent, Vantor::WStringView name, Vantor::Key32 key, std::uint32_t version,
        std::uint32_t chunkVersion, Vantor::WStringView extension);

  /// Leaves the list, so a record that ends (one a test made) leaves no dangling link.
  ~Class();

  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  /// The first record of the process-wide list; each record's GetNext follows.
  static const Class* GetFirst() noexcept;
  const Class* GetNext() const noexcept { return mNext; }

  const Class& GetRoot() const noexcept { return *mRoot; }
  std::uint32_t GetID() const noexcept { return mID; }
  Vantor::WStringView GetName() const noexcept { return mName; }
  Vantor::Key32 GetComponentKey() const noexcept { return mComponentKey; }
  /// The class key of the Nodal module: the document class of its presets.
  Vantor::Key32 GetKey() const noexcept { return mKey; }
  std::uint32_t GetVersion() const noexcept { return mVersion; }
  /// Written with the module chunk; a chunk of another version is read as a legacy one.
  std::uint32_t GetChunkVersion() const noexcept { return mChunkVersion; }
  Vantor::WStringView GetExtension() const noexcept { return mExtension; }

  /// The preset a module of the class opens when it is reset; set once by
  /// the product after construction. Empty by default.
  void SetInitPreset(Vantor::WStringView path) noexcept { mInitPreset = path; }
  Vantor::WStringView GetInitPreset() const noexcept { return mInitPreset; }

 private:
  struct NullTag {};
  friend const Class& GetNullClass() noexcept;

  /// The framework's null class, which joins the list without waiting for itself.
  explicit Class(NullTag) noexcept;
  /// Appends the record to the process-wide list, after the null class.
  void Join() noexcept;
  void Link() noexcept;

  const Class* mNext = nullptr;
  const Class* mRoot;
  std::uint32_t mID;
  Vantor::WStringView mName;
  Vantor::Key32 mComponentKey;
  Vantor::Key32 mKey;
  std::uint32_t mVersion;
  std::uint32_t mChunkVersion;
  Vantor::WStringView mExtension;
  Vantor::WStringView mInitPreset;
};

}  // namespace Plexa::Engine

namespace Plexa {

namespace Engine {
/// The null class record: whichever record is built first, it heads the list.
const Class& GetNullClass() noexcept;
}  // namespace Engine

/// The framework's null class record, the first of the list.
extern const Engine::Class& nullclass;

}  // namespace Plexa
