#pragma once

namespace OpenMP3 {

/// The MP3 decoding kit that Iterators and Decoders are built on. Make one
/// and keep it while they work; it holds no state a thread could share
/// wrongly, so any number may exist.
class Library {
 public:
  Library() noexcept;

  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

}  // namespace OpenMP3
