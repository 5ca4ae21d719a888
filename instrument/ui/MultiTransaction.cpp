/*
 * Applies one control gesture to several parameters by keeping a transaction open for each and
 * passing every value to all of them; Open has to come first, since values reach only the edits
 * already in the list.
 */
#include "instrument/ui/MultiTransaction.h"

#include "audio/network/ParamAllocation.h"

namespace Plexa {

// The parameter's type is read once here, so Perform can choose between integer and float without
// looking up the description for each value.
MultiTransaction::Edit::Edit(Nodal::Param::Component& component, std::uint16_t index)
    : transaction(component, index, true), type(component.GetAllocation().GetDescription(index).GetType()) {}

MultiTransaction::~MultiTransaction() {
  // Closed in the reverse of the order they opened in.
  while (mEdits.GetSize() != 0) mEdits.Pop();
}

void MultiTransaction::Open(Nodal::Param::Component& component, std::uint16_t index) {
  mEdits.Append(Vantor::Reference<Edit>(new (Vantor::Heap{}) Edit(component, index)));
}

void MultiTransaction::Perform(DSP::Integral32 value) {
  for (const Vantor::Reference<Edit>& edit : mEdits) {
    if (edit->type != Nodal::Param::Properties::kReal)
      edit->transaction.SetDiscrete(value.GetInt());
    else
      edit->transaction.SetReal(value.GetFloat(), true);
  }
}

void MultiTransaction::SetReal(float value, bool fine) {
  for (const Vantor::Reference<Edit>& edit : mEdits) edit->transaction.SetReal(value, fine);
}

void MultiTransaction::Reset() {
  for (const Vantor::Reference<Edit>& edit : mEdits) edit->transaction.Reset();
}

}  // namespace Plexa
