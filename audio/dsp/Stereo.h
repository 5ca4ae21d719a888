#pragma once

// DSP::Stereo is defined on the network's floor, whose voice-effect
// callbacks take it; the DSP code names it from here.
#include "audio/network/Stereo.h"
