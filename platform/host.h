// Private to the platform layer: what the host-side file, memory and console code needs from
// start-up. Platform::Init calls SetProgramArgv0(argv[0]) before anything asks for ProgramPath,
// and SetHeapSize for --heap.
#pragma once

namespace Platform {

// The program's argv[0], kept for ProgramPath (a null pointer falls back to /proc/self/exe).
void SetProgramArgv0(const char* Argv0);

}  // namespace Platform
