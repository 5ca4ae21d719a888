#pragma once

#include "framework/core/Array.h"

namespace Vantor::System::Common {

/// A pool of graphics-library object names of one kind (buffers or
/// textures): names that were made and are free again wait in freeNames
/// for reuse instead of being deleted. A renderer keeps one pool per kind
/// (its Objects). It makes its pools before it has a graphics context, with
/// the placeholder routines, and switches them to the library's own
/// (glGenBuffers and glDeleteBuffers, ...) once the context exists.
///
/// The free names are a stack: Take answers the name given back last, so a
/// user made after another's end gets that one's name and contents back.
struct OpenGLObjects {
  /// Makes count new names into names.
  using GenerateRoutine = void (*)(int count, unsigned int* names);
  /// Deletes count names.
  using DeleteRoutine = void (*)(int count, const unsigned int* names);

  /// The placeholder generate routine: it stores the name 1 in the first
  /// slot only, whatever the count (none at all for a count of 0).
  static void Generate(int count, unsigned int* names) noexcept;
  /// The placeholder delete routine: it does nothing.
  static void Delete(int count, const unsigned int* names) noexcept;

  OpenGLObjects() = default;
  OpenGLObjects(GenerateRoutine generate, DeleteRoutine remove) noexcept
      : generateNames(generate), deleteNames(remove) {}
  OpenGLObjects(const OpenGLObjects&) = delete;
  OpenGLObjects& operator=(const OpenGLObjects&) = delete;
  /// Deletes the free names with one call of the delete routine, then frees
  /// both lists.
  ~OpenGLObjects();

  /// The last free name, taken off the list, or one new name when none is free.
  unsigned int Take();
  /// Keeps a name its user no longer needs for the next Take; the object
  /// behind it is not deleted.
  void Give(unsigned int name) { freeNames.Append(name); }

  GenerateRoutine generateNames = &Generate;
  DeleteRoutine deleteNames = &Delete;
  Array<unsigned int> freeNames;
  /// A second list of names, kept and freed with the pool.
  Array<unsigned int> otherNames;
};

}  // namespace Vantor::System::Common
