/*
 * Defines the shared block of silence, constant-initialised so it is ready before dynamic
 * initialisers run.
 */
#include "audio/dsp/SamplePlayerV4.h"

namespace DSP {

alignas(16) constinit const float SamplePlayerV4::st_null[16] = {};

}  // namespace DSP
