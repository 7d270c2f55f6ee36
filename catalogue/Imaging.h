#pragma once

namespace brevant {

/// Starts libvips once per process (safe to call from any thread, any number of
/// times) with a small operation cache: the program converts each picture once, and
/// the default cache would keep files and memory it never uses again.
/// Returns false when libvips could not start.
bool initImaging();

} // namespace brevant
