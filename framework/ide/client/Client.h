#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/State.h"
#include "framework/core/Tuple.h"

namespace Vantor::IDE {

class Global;

/// What compilers and loaders report about a file: the source path, the
/// line number and two texts (a label and a value).
using ErrorRecord = ObjectOf<Tuple<WString, unsigned int, CString, CString>>;

/// A named group of files that one component loaded (the style sheets of a
/// window, the sources of a script), each held as its path and the object
/// built from it. Components hold a client whether the IDE is on or not:
/// while it is off they hold the do-nothing client, the null instance of
/// Client, on which every operation does nothing.
///
///   Reference<Client> client = Client::Create(ide, L"Scripts");
///   client->AddFile(path, *program);
///
/// Main thread only.
class Client : public Object, public State {
  VANTOR_OBJECT_CLASS(Client, Object, "IDE::Client")

  using FileVisitor = FnOfType<void(const WString& path, const Object& object)>;

  /// A new client of global (which it retains) named group, listed last;
  /// the caller takes the first reference.
  static Reference<Client> Create(Global& global, WStringView group);

  virtual void SetGroup(WStringView group) = 0;
  virtual WStringView GetGroup() const = 0;
  /// Replaces the function called when one of the client's files was reloaded.
  virtual void SetOnReload(FnOfType<void()> onReload) = 0;
  virtual void ClearFiles() = 0;
  /// Removes the file at path; an unknown path changes nothing.
  virtual void RemoveFile(WStringView path) = 0;
  /// Adds the file at path, or gives a known path its new object.
  virtual void AddFile(WStringView path, const Object& object) = 0;
  /// Calls visit with each path and object in path order; visit must not be empty.
  virtual void EnumerateFiles(const FileVisitor& visit) const = 0;
  /// What the file's object reports as its error, or null: for an unknown
  /// path, or an object that answers with anything but an error record.
  virtual const ErrorRecord* GetError(WStringView path) const = 0;
};

}  // namespace Vantor::IDE

namespace Vantor::Detail {
/// The do-nothing client, from start-up to exit.
template <>
IDE::Client* NullInstance<IDE::Client>::instance;
}  // namespace Vantor::Detail
