#pragma once

#include "framework/core/Dynamic.h"
#include "shell/Database.h"
#include "shell/FolderMonitor.h"

namespace ORV {

/// The process-wide half of the shell. So far it is the home of the null
/// objects of the shell's types: the null clock, folder monitor, database,
/// content and table that NullInstance points at. They are built during
/// static initialisation and live as long as the process, so they are valid
/// before any shell library exists and after the last one has gone.
class Library : public Vantor::Data::Dynamic {
  VANTOR_OBJECT_CLASS(Library, Vantor::Data::Dynamic, "ORV::Library")
 public:

  class NullFolderMonitor;
  class NullDatabase;
};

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
