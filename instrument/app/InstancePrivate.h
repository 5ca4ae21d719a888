#pragma once

#include "instrument/app/Instance.h"

namespace Plexa {

/// What the instance does behind its operations; each takes the instance.
struct Instance::Private {
  class Resources;
  class ScopedResources;

  /// The embedded files in the session property set.
  static constexpr Vantor::Key32 kResourcesKey{"Resources"};
  /// The engine module's encoding in the session property set.
  static constexpr Vantor::Key32 kChunkKey{0x0CF6719Eu};

  /// The first byte of the product's answer on the host parameter count;
  /// asked with the instance, or with no bytes before any exists.
  static std::uint8_t AskParameterCount(const Instance* instance);
  /// How many of pins carry streamClass.
  static unsigned int CountPins(const Nodal::Core::Module::PinList& pins,
                                const Vantor::ObjectClass& streamClass) noexcept;
  /// Builds the engine module between the host modules, in one transaction.
  static void CreateEngine(Instance& instance);
  /// Rewires when the pin counts changed since the last wiring (3: nothing),
  /// then reports the tree's largest delay when the network changed.
  static void Connect(unsigned int notification, Instance& instance);
  /// 3: stores the session, 2: restores it (unless the standalone
  /// application was told not to recall its last session).
  static void OnPropertySetNotification(unsigned int notification, Instance& instance);
  static void OnStoreSession(Instance& instance);
  static void OnRestoreSession(Instance& instance);
  /// Undo (redo true: Redo) with the product told before and after.
  static void StepHistory(Instance& instance, bool redo);

  /// One host block of at most the buffer size. Audio thread.
  static void ProcessPiece(Instance& instance, unsigned int frames, const HostEvents& input, HostEvents& output,
                           const float* const* inputs, float* const* outputs) noexcept;
  /// A longer host block as pieces of at most piece frames. Audio thread.
  static void ProcessInPieces(Instance& instance, unsigned int frames, unsigned int piece, const HostEvents& input,
                              HostEvents& output, const float* const* inputs, float* const* outputs) noexcept;
};

}  // namespace Plexa

namespace Plexa {

using ByteBlock = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// The embedded files of a session, served from memory (little-endian, no
/// padding):
///
///   field        width       meaning
///   -----------  ----------  ------------------------------------------------
///   count        4           entries N; 0 when nothing is embedded
///   N entries, in the engine module's resource order (sorted by path):
///   path         4 + 2k + 2  unit count k, k UTF-16 units, a 0 terminator
///   data length  4           n
///   data         n           the file's bytes
///
/// A store writes only the files it could read; a restore skips empty
/// entries (so no empty entry can hide the real file).
class Instance::Private::Resources final : public Vantor::File::FileSystem::Locator {
  VANTOR_OBJECT_CLASS(Resources, Vantor::File::FileSystem::Locator, "Plexa::Instance::Private::Resources")
 public:
  static constexpr Vantor::Key32 kLocatorKey{"Embed"};

  /// Serves instance's table; limit bounds what Encode embeds (0: serves only).
  Resources(Instance& instance, std::uint64_t limit) noexcept
      : Locator(kLocatorKey), mInstance(instance), mLimit(limit) {}

  /// The stored bytes of path, read in place; time stamp 1.
  bool OnOpen(Vantor::WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const override;
  /// The engine module's files, all of them or, when they reach the limit
  /// together, nothing (false: then the caller keeps what it stored before).
  bool Encode(Vantor::Data::Encoder& encoder) const;
  /// Replaces the table; false, leaving it as it was, for damaged bytes.
  static bool Decode(Vantor::ArrayViewOfType<const unsigned char> bytes, Instance::Resources& table);

 private:
  Instance& mInstance;
  std::uint64_t mLimit;
};

/// A Resources locator in front of the shell's file system, under its lock,
/// for the scope; limit as the locator's (0: serves only).
class Instance::Private::ScopedResources {
 public:
  explicit ScopedResources(Instance& instance, std::uint64_t limit = 0);
  Resources& Get() const noexcept { return static_cast<Resources&>(mScope.Get()); }
  ScopedResources(const ScopedResources&) = delete;
  ScopedResources& operator=(const ScopedResources&) = delete;

 private:
  Vantor::File::FileSystem::Lock mLock;
  Vantor::File::FileSystem::ScopedLocator mScope;
};

}  // namespace Plexa
