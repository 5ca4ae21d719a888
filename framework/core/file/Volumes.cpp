/*
 * Drains the system's volume listing into one array of pairs.
 */
#include "framework/core/file/Volumes.h"

#include "framework/system/Volumes.h"

namespace Vantor::File {

Array<Tuple<WString, WString>> GetVolumes() {
  Array<Tuple<WString, WString>> volumes;
  Reference<System::Volumes> listing = System::Volumes::Create();
  // GetNext takes this too, but the returned pairs leave it out.
  bool flag = false;
  WString path;
  WString name;
  while (listing->GetNext(flag, path, name)) volumes.Append(Tuple<WString, WString>(path, name));
  return volumes;
}

}  // namespace Vantor::File
