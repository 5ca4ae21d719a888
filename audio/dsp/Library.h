#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"

// The sample library: the process-wide home of sample loading. It binds
// DSP::Sample to one resource pool, so each path gives one shared sample;
// it owns the null sample (empty name, 44100 Hz, one zero frame, the null
// instance of DSP::Sample) and the table of loaders by file extension,
// which starts with "aif", "aiff", "flac" and "wav" (content decides for
// WAV and AIFF; FLAC is listed but not read), and the default marker
// style (MarkersCStyle::GetDefault).
//
//   Vantor::Reference<Vantor::Object> library = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
//   DSP::Sample::RegisterFormat(L"mp3", &LoadMP3);
//   Vantor::Reference<DSP::Sample> loop = DSP::Sample::Retrieve(path);
//
// The library lives while a reference returned here does; the null sample,
// the default marker style and the extension table exist only meanwhile.

namespace DSP {

/// The library, built by the first call (and the first after its last
/// release) over pool, which it keeps; later calls keep the pool they found.
/// Every call makes create the function that makes pooled samples. Any
/// thread: building, handing out and ending the library are one lock's work.
Vantor::Reference<Vantor::Object> AquireLibrary(Vantor::File::ResourcePool& pool, Sample::CreateFn create);

}  // namespace DSP
