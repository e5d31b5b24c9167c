#pragma once

// Inside the imaging layer only: starting libvips, and its plugin modules later.
//
// libvips 8.14 loads every module of its modules folder (HEIF, JPEG XL, PDF through poppler,
// ImageMagick, OpenSlide) while it starts, which took as long as the rest of a process's start:
// each pulls in large libraries. A run that reads our own decoders' formats and writes the
// built-in ones never needs them, so libvips starts without them; whatever may meet a format
// that only a module reads or writes (sniffing a file, an ImageMagick coder) asks for them first.

namespace vx::imaging::detail {

// Starts libvips once per process (thread-safe), without its modules where it can; later calls
// return at once. Declared for the imaging layer in ImageAccess.h as well.
void ensureVipsStarted();

// Starts libvips if needed and loads its modules once (thread-safe), as its own start would
// have. Does nothing when libvips loaded them itself (started before the imaging layer did).
void ensureVipsModules();

// Whether the modules' operations are there (loaded, or none deferred).
bool vipsModulesLoaded();

} // namespace vx::imaging::detail
