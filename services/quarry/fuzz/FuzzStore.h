#pragma once

#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/XML.h"
#include "services/quarry/Database.h"

#include <string_view>

namespace Quarry::FuzzTesting {

/// A record database on no file and in no session, of the schema text
/// given: it grants no access and fetches no chunks.
class SchemaStore : public Quarry::Database {
 public:
  SchemaStore(std::string_view schemaText, Vantor::Key32 id) : Quarry::Database(Vantor::Key32("fuzz"), id) {
    Vantor::Data::Dynamic schema;
    Vantor::File::kXML.OnReset(schema);
    Vantor::File::kXML.OnUnpack({reinterpret_cast<const unsigned char*>(schemaText.data()),
                                 static_cast<unsigned int>(schemaText.size())},
                                schema, Vantor::File::ErrorHandler());
    Private::st_schema = &schema;
    GetTable().Rebuild(GetAccess());
    Private::st_schema = nullptr;
  }
  bool CheckAccess(Quarry::AccessLevel) const override { return false; }
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Quarry::Request>();
  }
};

}  // namespace Quarry::FuzzTesting
