#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "shell/Database.h"
#include "shell/FolderMonitor.h"
#include "shell/tether/Library.h"
#include "shell/tether/Product.h"

namespace ORV {

class Product;

namespace Analytics {
class Session;
}

/// The process-wide half of the shell: the first ORV::Instance of a process
/// builds it, every instance holds it, the last one to go destroys it, and a
/// later instance builds it anew. It starts, in a fixed order, the
/// online-service client (its server from the environment), the product's
/// global settings (GlobalSettings.h), the analytics session, the file system
/// with its embedded-resource, plain-file and edited-resource locators, the
/// resource pool "Products", a main-thread tick that refreshes the pool, and
/// the in-application IDE when the setting Debug says so. Any code reaches
/// it through ORV::global while it exists (Exists).
///
/// Its dynamic data holds process-wide objects of other parts of the shell
/// (the download manager); they go first when the library ends.
///
/// The null objects of the shell's types (the null clock, folder monitor,
/// database, content and table that NullInstance points at) belong to the
/// library too, but they are built during static initialisation and live as
/// long as the process, so they are valid before any library exists and
/// after the last one has gone.
///
/// Main thread only.
class Library : public Vantor::Data::Dynamic {
  VANTOR_OBJECT_CLASS(Library, Vantor::Data::Dynamic, "ORV::Library")
 public:

  class NullFolderMonitor;
  class NullDatabase;

  /// The GUI's graphics options: option key to value.
  using GraphicsConfiguration = Vantor::Sequence<Vantor::Key32, unsigned int>;

  /// The shell clipboard's one slot (Clipboard.h): a key saying what the
  /// bytes are, the empty key while it holds nothing.
  struct ClipboardSlot {
    Vantor::Key32 key;
    Vantor::Array<unsigned char> bytes;
  };

  /// The library, built for the product by the first call (and the first
  /// after the last release), which needs the platform library; later calls
  /// return it and ignore their arguments. The caller retains the result.
  static Library& Aquire(unsigned int productID, Vantor::WStringView vendor, Vantor::WStringView name);
  /// Whether a library exists.
  static bool Exists() noexcept;

  /// Writes Debug, ends the analytics session (which queues its record),
  /// writes the settings and ends the services in the opposite order.
  ~Library() override;
  void OnDelete() const override;

  /// Switches the in-application IDE on (its log goes to a new file
  /// "<seconds since 1970>.txt" in "Logs/<product>/" on the desktop, never
  /// over an existing one) or off (its style sheets are let go and Debug is
  /// removed at once). Debug itself is written when the library ends. Open
  /// editors are rebuilt at the next tick, with or without the IDE's console.
  /// The library's IDE client, which the product's style and hint sheets are
  /// registered with, has the product's name as its group.
  void EnableIDE(bool on);
  bool IsIDEEnabled() const noexcept;
  /// Every style sheet among the IDE client's files is replaced by the null
  /// object, so that the sheets can go; the other files stay.
  void ReleaseStyleSheets();

  /// Stores the options as GraphicsConfig; with restart, open editors are
  /// rebuilt on them at the next tick.
  void SetGraphicsConfiguration(const GraphicsConfiguration& configuration, bool restart);
  /// The stored options; none when GraphicsConfig is absent.
  GraphicsConfiguration GetGraphicsConfiguration();

  /// Replaces the tick listener by one with context: with graphics (while an
  /// editor is open) the tick refreshes the pool inside a graphics access,
  /// otherwise without one.
  void SetTick(void* context, bool graphics);

  Vantor::File::PropertySet& GetSettings() const noexcept;
  tether::Product& GetProduct() const noexcept;
  /// The record of product id: the library's own product for its id, else
  /// the record made for (id, vendor, name) by the first call for that id,
  /// kept while the library lives. Those records' settings live in memory.
  tether::Product& RetrieveProduct(unsigned int id, Vantor::CStringView vendor, Vantor::CStringView name);
  tether::Library& GetServiceLibrary() const noexcept { return *mServiceLibrary; }
  Analytics::Session& GetAnalytics() const noexcept { return *mAnalytics; }
  Vantor::File::FileSystem& GetFileSystem() const noexcept { return *mFileSystem; }
  /// The locators the library attached at its start, for code that rebuilds the file system's list.
  Vantor::File::FileSystem::Locator& GetStandardLocator() const noexcept { return *mStandardLocator; }
  Vantor::File::FileSystem::Locator& GetResourceLocator() const noexcept { return *mResourceLocator; }
  Vantor::File::FileSystem::Locator& GetEditedResourceLocator() const noexcept { return *mEditedResourceLocator; }
  Vantor::File::ResourcePool& GetResourcePool() const noexcept { return *mResourcePool; }
  Vantor::IDE::Client& GetIDEClient() const noexcept { return *mIDEClient; }
  ClipboardSlot& GetClipboard() noexcept { return mClipboard; }

 private:
  Library(unsigned int productID, Vantor::WStringView vendor, Vantor::WStringView name);

  /// The tick listener's function: refreshes the resource pool, with
  /// kGraphics inside a graphics access. It reaches the library through its
  /// storage, not the context.
  template <bool kGraphics>
  static void OnClock(void* context);

  // The services, in the order they start. Each is released by the
  // destructor in its turn, while the libraries below are still there.
  Vantor::Reference<tether::Library, false> mServiceLibrary;
  Vantor::Reference<Product, false> mProduct;
  Vantor::Reference<Analytics::Session, false> mAnalytics;
  Vantor::Reference<Vantor::File::FileSystem, false> mFileSystem;
  Vantor::Reference<Vantor::File::FileSystem::Locator, false> mStandardLocator;
  Vantor::Reference<Vantor::File::FileSystem::Locator, false> mResourceLocator;
  Vantor::Reference<Vantor::File::FileSystem::Locator, false> mEditedResourceLocator;
  Vantor::Reference<Vantor::File::ResourcePool, false> mResourcePool;
  /// The records of other products, by id.
  Vantor::Sequence<unsigned int, Vantor::Reference<Product, false>> mOtherProducts;
  ClipboardSlot mClipboard;
  Vantor::Reference<Vantor::Object, false> mTickListener;
  /// The do-nothing client while the IDE is off.
  Vantor::Reference<Vantor::IDE::Client> mIDEClient;
};

/// The library's storage for the whole life of the process; its services
/// are there only while Library::Exists().
extern Library* const global;

/// The folder monitor an owner holds before it makes a real one: it watches
/// nothing and never calls back.
class Library::NullFolderMonitor final : public FolderMonitor {
 public:
  void SetChecksum(std::uint64_t) override {}
  std::uint64_t GetChecksum() const override { return 0; }
  void Refresh() override {}
};

/// A database on no file that attaches no client data and gives every
/// table an empty structure.
class Library::NullDatabase final : public Database {
 public:
  Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table&, TableEncoder&, TableDecoder&) override;
  Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column&, ColumnEncoder&, ColumnDecoder&) override;
  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32) override;
};

}  // namespace ORV
