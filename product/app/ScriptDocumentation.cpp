/*
 * Writes the names of the program, processor and view environments into the database, in that
 * order and under one name; the environments last only for the call.
 */
#include "product/app/ScriptDocumentation.h"

#include "product/editor/ScriptEnvironments.h"
#include "services/documentation/DocumentationWriter.h"

namespace Kerf {

void DocumentScripts(Quarry::Database& database) {
  const Editor::ScriptEnvironments environments;
  const Vantor::CStringView name(kScriptDocumentationName);
  for (Vantor::VM::TBindings* environment :
       {&environments.GetProgram(), &environments.GetProcessor(), &environments.GetView()})
    Creator::UpdateDocumentation(*environment, name, database);
}

}  // namespace Kerf
