/*
 * Threads class records onto one singly linked list whose links sit in the records themselves, so
 * joining allocates nothing. The public constructors go through Join, which first forces the null
 * record into being and so keeps it at the head; the destructor unlinks.
 */
#include "instrument/engine/Class.h"

namespace Plexa::Engine {

namespace {

/// The ends of the process-wide list, filled during static initialisation.
struct ClassList {
  const Class* first = nullptr;
  Class* last = nullptr;
};

// The function-local static is built on first call, so records of any unit can join during static
// initialisation.
ClassList& GetList() noexcept {
  static ClassList list;
  return list;
}

}  // namespace

// Calls Link rather than Join, which would re-enter GetNullClass while its static is still being
// initialised.
Class::Class(NullTag) noexcept
    : mRoot(this), mID(0), mName(L"Null"), mComponentKey(kStandardComponentKey), mVersion(0), mChunkVersion(0) {
  Link();
}

Class::Class()
    : mRoot(this), mID(0), mName(L"Null"), mComponentKey(kStandardComponentKey), mVersion(0), mChunkVersion(0) {
  Join();
}

Class::Class(std::uint32_t id, Vantor::WStringView name, Vantor::Key32 key, std::uint32_t version,
             std::uint32_t chunkVersion, Vantor::WStringView extension, Vantor::Key32 componentKey)
    : mRoot(this),
      mID(id),
      mName(name),
      mComponentKey(componentKey),
      mKey(key),
      mVersion(version),
      mChunkVersion(chunkVersion),
      mExtension(extension) {
  Join();
}

// Takes the parent's root, not the parent, so deeper derivation still leads straight to the top.
Class::Class(const Class& parent, Vantor::WStringView name, Vantor::Key32 key, std::uint32_t version,
             std::uint32_t chunkVersion, Vantor::WStringView extension)
    : mRoot(&parent.GetRoot()),
      mID(0),
      mName(name),
      mComponentKey(kStandardComponentKey),
      mKey(key),
      mVersion(version),
      mChunkVersion(chunkVersion),
      mExtension(extension) {
  Join();
}

Class::~Class() {
  ClassList& list = GetList();
  Class* previous = nullptr;
  for (const Class* record = list.first; record && record != this; record = record->mNext)
    previous = const_cast<Class*>(record);
  // A record that is not in the list changes nothing. Removing B from null, A, B stops with
  // previous at A, which then links to null and becomes last.
  if (previous ? previous->mNext != this : list.first != this) return;
  (previous ? previous->mNext : list.first) = mNext;
  if (list.last == this) list.last = previous;
}

const Class* Class::GetFirst() noexcept { return GetList().first; }

void Class::Join() noexcept {
  GetNullClass();
  Link();
}

void Class::Link() noexcept {
  ClassList& list = GetList();
  if (list.last)
    list.last->mNext = this;
  else
    list.first = this;
  list.last = this;
}

const Class& GetNullClass() noexcept {
  static const Class null{Class::NullTag{}};
  return null;
}

}  // namespace Plexa::Engine

namespace Plexa {

const Engine::Class& nullclass = Engine::GetNullClass();

}  // namespace Plexa
