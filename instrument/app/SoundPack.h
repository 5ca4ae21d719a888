#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Key.h"
#include "framework/core/Node.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySet.h"
#include "shell/GlobalSettings.h"
#include "shell/LegacyMonolith.h"

#include <cstdint>

// A sound pack is a read-only legacy container (LegacyMonolith.h) with the
// extension "sndpak". Every content file is a partition named by its full
// path inside the pack, which begins with the pack's volume name, a bracketed
// name and "/": "[Drum Kit]/Kicks/Kick 01.wav". Two partitions are reserved,
// both little-endian:
//
// "<MetaInfo>", the legacy registry with spare words (LegacyRegistry.h):
//
//   key         constant               value
//   ----------  ---------------------  --------------------------------------------
//   0xd89083dd  kPackVolume            legacy wide string: the volume name, "[...]/"
//   0x7c898026  kPackName              legacy wide string: the display name
//   0x23ffa3d6  kPackShortName         legacy wide string; the name when absent
//   0xe0925153  kPackProductID         32-bit product id (its first 4 bytes); 0 = none
//   0xa804edb8  kPackVendor            legacy wide string
//   0xe5aabffa  kPackRelevantProducts  32-bit product ids, length / 4 of them
//
// A legacy wide string: 32-bit count n of UTF-16 units, the n units, a zero unit.
//
// "<Index>", one folder record, the root (its name is not used):
//
//   size    field
//   ------  -----------------------------------------------------------------
//   4+2n+2  name, a legacy wide string; a folder's name ends with "/" ("Kicks/")
//   4       content length C
//   C       content:
//     4       folder count F
//     ...     F folder records, each in this layout (recursive)
//     4       file count G
//     ...     G file names, legacy wide strings
//
// Both partitions come from outside: whatever they hold, nothing past their
// bytes (or a record's content) is read. Damaged metadata keeps the entries
// read before the damage; a damaged index is the tree read up to it.

namespace Plexa {

/// The extension of sound-pack files.
inline constexpr Vantor::WStringView kSndPak{L"sndpak", 6};

/// One sound-pack file, opened read-only with its metadata read. Attached to
/// a file system (it is a locator), the pack opens the paths it holds like
/// ordinary files. Main thread.
class SoundPack : public ORV::LegacyMonolith {
  VANTOR_OBJECT_CLASS(SoundPack, ORV::LegacyMonolith, "Plexa::SoundPack")
 public:
  class Index;

  static constexpr Vantor::WStringView kMetaInfoPartition{L"<MetaInfo>", 10};
  static constexpr Vantor::WStringView kIndexPartition{L"<Index>", 7};
  static constexpr Vantor::Key32 kPackVolume{0xd89083ddu};
  static constexpr Vantor::Key32 kPackName{0x7c898026u};
  static constexpr Vantor::Key32 kPackShortName{0x23ffa3d6u};
  static constexpr Vantor::Key32 kPackProductID{0xe0925153u};
  static constexpr Vantor::Key32 kPackVendor{0xa804edb8u};
  static constexpr Vantor::Key32 kPackRelevantProducts{0xe5aabffau};

  /// Opens the pack; a file that is no container leaves every field empty
  /// and Status false.
  explicit SoundPack(Vantor::WStringView path);

  /// Replaces the metadata with the registry in bytes (a "<MetaInfo>"
  /// partition's) and reads the names and the product id from it.
  void DecodeMetaInfo(Vantor::ArrayViewOfType<const unsigned char> bytes);

  const Vantor::WString& GetVolumeName() const noexcept { return mVolumeName; }
  const Vantor::WString& GetName() const noexcept { return mName; }
  const Vantor::WString& GetShortName() const noexcept { return mShortName; }
  std::uint32_t GetProductID() const noexcept { return mProductID; }
  /// Decoded on each call; empty when absent.
  Vantor::WString GetVendor() const;
  /// Decoded on each call; empty when absent.
  Vantor::Array<std::uint32_t> GetRelevantProducts() const;

  /// The content tree, read anew from "<Index>" on every call: the root,
  /// populated on demand (an empty pack gives a root without children).
  Vantor::Reference<Index> CreateIndex() const;

  /// The whole partition, as far as the file holds it.
  Vantor::Array<unsigned char> ReadPartition(Vantor::WStringView name) const;

 private:
  /// The legacy wide string stored under key; empty when absent.
  Vantor::WString GetText(Vantor::Key32 key) const;

  Vantor::File::PropertySet mMetadata;
  Vantor::WString mVolumeName;
  Vantor::WString mName;
  Vantor::WString mShortName;
  std::uint32_t mProductID = 0;
};

/// A node of a pack's content tree: a folder or a file. A folder turns its
/// content into children only when populated, so a walk reads just the
/// folders on its way. The nodes of one tree share the index bytes.
class SoundPack::Index : public Vantor::Node<SoundPack::Index> {
  VANTOR_OBJECT_CLASS(Index, Vantor::Object, "Plexa::SoundPack::Index")
 public:
  /// The root of the tree in bytes (an "<Index>" partition): a folder node,
  /// or a file node without a name when bytes is empty.
  static Vantor::Reference<Index> CreateRoot(Vantor::Reference<ORV::Bytes> bytes);

  /// A file node.
  explicit Index(Vantor::WString name);
  /// A folder node read from the decoder, over bytes: its name and its
  /// content, which the decoder skips. A record cut short fails the decoder
  /// and leaves the node without content.
  Index(Vantor::Reference<ORV::Bytes> bytes, Vantor::Data::Decoder& decoder);

  /// Turns the unread content into children, in stored order (folders,
  /// then files); a second call does nothing.
  void Populate();

  const Vantor::WString& GetName() const noexcept { return mName; }
  bool IsFolder() const noexcept { return mIsFolder; }
  /// The name without a folder's final "/".
  Vantor::WStringView GetBareName() const noexcept;

 private:
  Vantor::WString mName;
  bool mIsFolder;
  Vantor::Reference<ORV::Bytes, false> mBytes;
  /// The content not turned into children yet.
  const unsigned char* mUnread = nullptr;
  const unsigned char* mUnreadEnd = nullptr;
};

/// The node path names in pack, its folders populated on the way: the root
/// for the volume name alone (with or without its "/"), null when the volume
/// name differs (case counts) or a component names nothing.
Vantor::Reference<SoundPack::Index, false> CreateIndex(const SoundPack& pack, Vantor::WStringView path);
/// The folder path names in pack, found as by CreateIndex but matching
/// folders only, and populated; null when there is none.
Vantor::Reference<SoundPack::Index, false> FindFolder(const SoundPack& pack, Vantor::WStringView path);

}  // namespace Plexa
