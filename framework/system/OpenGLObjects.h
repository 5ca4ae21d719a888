#pragma once

#include "framework/core/Array.h"

namespace Vantor::System::Common::OpenGL {

/// A pool of graphics-library object names of one kind (buffers or
/// textures): names that were made and are free again wait in freeNames
/// for reuse instead of being deleted. A renderer keeps one pool per kind.
/// It makes its pools before it has a graphics context, with the
/// placeholder routines, and switches them to the library's own
/// (glGenBuffers and glDeleteBuffers, ...) once the context exists.
struct Objects {
  /// Makes count new names into names.
  using GenerateRoutine = void (*)(int count, unsigned int* names);
  /// Deletes count names.
  using DeleteRoutine = void (*)(int count, const unsigned int* names);

  /// The placeholder generate routine: it stores the name 1 in the first
  /// slot only, whatever the count (none at all for a count of 0).
  static void Generate(int count, unsigned int* names) noexcept;
  /// The placeholder delete routine: it does nothing.
  static void Delete(int count, const unsigned int* names) noexcept;

  Objects() = default;
  Objects(GenerateRoutine generate, DeleteRoutine remove) noexcept : generateNames(generate), deleteNames(remove) {}
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
  /// Deletes the free names with one call of the delete routine, then frees
  /// both lists.
  ~Objects();

  GenerateRoutine generateNames = &Generate;
  DeleteRoutine deleteNames = &Delete;
  Array<unsigned int> freeNames;
  /// A second list of names, kept and freed with the pool.
  Array<unsigned int> otherNames;
};

}  // namespace Vantor::System::Common::OpenGL
