#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "audio/network/FileFormat.h"
#include "audio/network/Module.h"
#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/PropertySet.h"

#include <cstdint>

namespace Nodal {

class Network;

namespace Internal {
class ModuleTransaction;
class NetworkTransaction;
}  // namespace Internal

/// The document-level module: a node of the network's module tree that owns
/// components, a property set, its document's file name and edit counter,
/// and answers the document readers and writers. Every instrument module,
/// the host modules and the sampler engine derive from it.
///
/// Every change reaches the outside one way: Notify marks the module for
/// recompilation, its change signal hears a code, and an "Update" message
/// bubbles from the module to the root. Edits run inside transactions
/// (Transaction.h). Main thread only.
class Module : public Core::Module, public Vantor::Detail::WeakReferenceTarget<Module>, public Detail::iFileFormat {
  VANTOR_OBJECT_CLASS(Module, Core::Module, "Nodal::Module")

  using PropertySet = Vantor::File::PropertySet;
  /// Every file the module refers to, each once; the values are the adders'.
  using ResourceMap = Vantor::Sequence<Vantor::WString, std::uint32_t>;
  using RelocationMap = Vantor::Sequence<Vantor::WString, Vantor::WString>;
  /// What a component stores in the module's dynamic data (under a key of
  /// its choice) to add the files it refers to; collectors run in key order.
  using ResourceCollector = Vantor::ObjectOf<Vantor::FnOfType<void(ResourceMap& resources)>>;
  class Transaction;

  /// What the change signal carries. 1 to 3 come from the property set itself.
  enum ChangeCode : unsigned int {
    kChanged = 0,             ///< the module changed, or a message was posted
    kPropertiesReset = 1,     ///< the property set was reset
    kPropertiesDecoded = 2,   ///< the property set was decoded
    kPropertiesEncoding = 3,  ///< the property set is about to be encoded
  };

  /// The keyed call OnSetMainThread makes on every component.
  static constexpr Vantor::Key32 kSetMainThread{0x0737CD2Eu};
  /// The message Notify bubbles to the root.
  static constexpr Vantor::Key32 kUpdate{"Update"};

  /// Detached, uninitialised, with an empty property set and file name.
  Module(Network& network, Vantor::Key32 classId);
  /// Drops the data of the listed components and disconnects them, so one
  /// that outlives the module never calls into it.
  ~Module() override;

  /// Calls every component (attach order) with kSetMainThread and the null object.
  void OnSetMainThread() override;

  Vantor::Key32 OnGetClassID() const override { return mClassId; }
  /// Writes nothing, version 0.
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override;
  void OnResetComponents() override {}
  /// False: a plain module cannot be read.
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;
  bool OnImportChunk(Vantor::Key32 classId, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;
  bool OnImport(Vantor::WStringView fileName, Vantor::WString& error) override;
  /// Adds the files the module refers to. Does nothing.
  virtual void OnCollectResources(ResourceMap& resources) const;
  /// The module's file references moved (old path to new path). Does nothing.
  virtual void OnRelocateResources(const RelocationMap& relocations);

  /// Makes the module the newest child of parent's module; nothing happens
  /// when that lies in another network. The first attach (and the first
  /// after a Detach) resets the module without recording undo.
  void Attach(Core::Access& parent);
  /// Drops every component's data and leaves the graph; the module may be gone on return.
  void Detach(Core::Access& access);
  /// Resets components, file name, monolith flag, property set and edit
  /// counter as one undoable step "Reset", with the context value 0. Does
  /// nothing while a module transaction is open on the module.
  void Reset();
  /// Marks module and network for recompilation, notifies the change signal
  /// with code and, unless the code is 3, bubbles "Update" to the root. The
  /// notify function of every connected component (code 0).
  static void Notify(Module& module, unsigned int code);

  /// Reads the module's first document, before it is attached; an empty path
  /// resets it instead. Does nothing for an attached or initialised module.
  /// A document that cannot be read posts "Could not open <name> [<error>]"
  /// and leaves the module uninitialised (its first Attach resets it).
  void Initalise(Vantor::WStringView path);
  /// Reads a document as one undoable step "Open '<name>'", with the context
  /// value 0. False when a module transaction is open; when the document
  /// cannot be read, false, the module as it was and "Could not open <name>
  /// [<error>]" posted.
  bool Open(Vantor::WStringView path);
  /// Writes the document at path (given the module's extension when it has
  /// none) and makes that the module's file, edit counter 0; not undoable.
  /// A monolith embeds every collected file: those the old archive at path
  /// holds are kept as they are, the others read through the file system
  /// (one that does not open is logged "Could not embed <path>" and left
  /// out). The old file is replaced only by a complete new one: on failure
  /// it stays as it was, the module too, and the result is false.
  bool Save(Vantor::WStringView path, bool monolith);
  /// Copies every collected file into "Samples/" beside path, refers to the
  /// copies and saves a plain document, as one undoable step "Relocate
  /// Files". A file that is already there (the same file, or the same bytes)
  /// is used as it is; no other file is overwritten: a name taken gets a
  /// number before its extension ("loop 1.wav"). When a copy or the save
  /// fails, nothing is relocated, saved or left in "Samples/", a copy
  /// failure is posted ("Could not copy <path>") and the result is false.
  bool CollectAndSave(Vantor::WStringView path);
  /// Restores the module from session-block bytes as one undoable step
  /// "Reset"; nothing while a module transaction is open.
  void Paste(Vantor::ArrayViewOfType<const unsigned char> bytes);
  /// Adds every file the module and its components refer to: the stored
  /// collectors in key order, then OnCollectResources.
  void CollectResources(ResourceMap& resources) const;

  /// Appends the module's session block (Document.h).
  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Restores the module from a session block; on failure posts "Could not
  /// restore state [error]". Notifies either way.
  bool Decode(Vantor::Data::Decoder& decoder);
  /// When relocations is not empty: OnRelocateResources as one undoable step
  /// "Relocate Files", then Notify.
  void RelocateResources(const RelocationMap& relocations);

  /// The open module transaction, else a new one inside network.
  Internal::ModuleTransaction& AquireTransaction(Internal::NetworkTransaction& network);
  bool IsDuringTransaction() const noexcept { return mOpenTransaction != nullptr; }

  Network& GetNetwork() const noexcept { return *mDocumentNetwork; }
  Component::List& GetComponents() noexcept { return mComponents; }
  const Component::List& GetComponents() const noexcept { return mComponents; }
  PropertySet& GetPropertySet() noexcept { return mProperties; }
  const PropertySet& GetPropertySet() const noexcept { return mProperties; }
  /// The property set's signal is the module's change signal.
  Vantor::Signal<unsigned int>& GetChangeSignal() noexcept { return mProperties; }
  const Vantor::WString& GetFileName() const noexcept { return mFileName; }
  bool IsMonolith() const noexcept { return mMonolith; }
  bool IsInitialised() const noexcept { return mInitialised; }
  unsigned int GetEditCounter() const noexcept { return mEditCounter; }
  /// The module above in the tree; the null module at the top.
  Module* GetParentModule() const noexcept;

 private:
  friend class Component;
  friend class Network;
  friend class Internal::ModuleTransaction;

  /// Sets the network's last error text and queues it for the user interface.
  void PostMessage(Vantor::WStringView text);
  /// Posts "Could not open <file name of path> [<error>]".
  void PostOpenFailure(Vantor::WStringView path, Vantor::WStringView error);
  /// Reads the document at path into the module; on success the module holds it.
  bool ReadDocument(Vantor::WStringView path);
  /// Puts every collected file into folder, copied (made lists the copies)
  /// or found there, and notes where each went; a failed copy is posted
  /// and gives false.
  bool CopyResources(Vantor::WStringView folder, RelocationMap& relocations, Vantor::Array<Vantor::WString>& made);
  /// Relocates and saves a plain document at path as one undoable step; on
  /// failure the module is put back and the step dropped.
  bool SaveRelocated(Vantor::WStringView path, const RelocationMap& relocations);

  Network* mDocumentNetwork;
  Vantor::Key32 mClassId;
  Component::List mComponents;
  PropertySet mProperties;
  Vantor::WString mFileName;
  unsigned int mEditCounter = 0;
  bool mMonolith = false;
  bool mInitialised = false;
  Internal::ModuleTransaction* mOpenTransaction = nullptr;
};

namespace Detail {

/// The value type of bubbled messages: its type index marks their addresses.
struct Message {};

/// Calls OnSetProperty2 of the module and then of each ancestor with the
/// message's address (Message's type index, key) and an empty message. The
/// walk holds the module only weakly: a handler that ends it ends the walk.
void EmitMessage(Module& module, Vantor::Key32 key);

}  // namespace Detail

/// Where the in-application IDE's console joins a module; without the
/// console there is nothing to connect.
inline void ConnectConsole(Module&) {}

}  // namespace Nodal
