#pragma once

namespace Kerf {

/// Makes the product known to the framework: its answer table (with the editor page), the
/// application views and the OpenGL renderer its windows draw through. Every deliverable runs it before the host's first
/// OnConfigure; the plug-ins run it when they are loaded. Running it again
/// changes nothing. Main thread.
void Start() noexcept;

}  // namespace Kerf
