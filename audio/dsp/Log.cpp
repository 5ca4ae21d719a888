/*
 * Defines the DSP log object that Log.h declares to other sources.
 */
#include "audio/dsp/Log.h"

namespace DSP {

Vantor::Debug::Namespace log("DSP", Vantor::Debug::kAllOutputs);

}  // namespace DSP
