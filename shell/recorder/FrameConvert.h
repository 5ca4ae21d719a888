#pragma once

#include "framework/core/Array.h"
#include "shell/recorder/FrameStore.h"

namespace ORV {

/// Where conversion task index of count starts in a list of size entries:
/// its stripe, so that the tasks mostly work apart.
unsigned int ConversionStart(unsigned int size, unsigned int count, unsigned int index) noexcept;

/// Converts the listed frames of folder to "<name>.png" from task index of
/// count, from its own start around the whole list. A frame is claimed by
/// locking its still empty PNG file, so each is converted once; its raw file
/// goes once read.
void ConvertFrames(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list, unsigned int count,
                   unsigned int index);

}  // namespace ORV
