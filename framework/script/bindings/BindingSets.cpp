#include "framework/script/BindingSet.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"

// What a generic script host binds after the core library: the store and
// the "Data" namespace, then "System" and "File", as a script thread does.

extern "C" {
extern const unsigned char kerf_vm_binding_sets;
const unsigned char kerf_vm_binding_sets = 1;
}

namespace Vantor::DataVM {
namespace {

void BindDataFileAndSystem(VM::TBindings& environment, File::ResourcePool& pool) {
  FileVM::Bind(pool, environment, DataVM::Bind(environment));
}

const VM::BindingSet kDataFileAndSystem("Data, File and System", &BindDataFileAndSystem);

}  // namespace
}  // namespace Vantor::DataVM
