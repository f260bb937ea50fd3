#pragma once
// The program's own process draws no GL. Its windows are drawn with cairo and
// the page's frames come from the web process drawn in software (the views'
// hardware acceleration policy is "never"), yet the engine's display set-up in
// the program opens an EGL display all the same, and GDK looks for GL visuals
// through GLX on a display where no GTK 3 program has done so before: each
// loads Mesa's driver and LLVM, about 20 MiB of PSS and 20 to 40 ms of the
// start, for nothing it draws.

namespace platform {

/// Leaves the process's EGL without a driver: libglvnd reads the list of EGL
/// drivers once, at the process's first EGL call, from
/// __EGL_VENDOR_LIBRARY_FILENAMES when that is set. An empty list is set, the
/// drivers are asked for at once, and the variable is given back as the user
/// had it, so that the engine's web process, which cannot start without EGL,
/// gets its driver: Mesa's softpipe (GALLIUM_DRIVER, set for the run), for a
/// page drawn in software needs none of llvmpipe's compiler or threads. GDK's
/// GL is disabled (GDK_GL, set for the run, read as GTK starts). Once
/// per process, before any other thread runs (the builder's first act): the
/// environment is changed.
void leaveGlDriversOut();

}  // namespace platform
