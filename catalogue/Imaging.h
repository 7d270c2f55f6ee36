#pragma once
#include <QByteArray>
#include <QString>

struct _VipsBlob; // VipsBlob of libvips, whose headers must come before Qt's

namespace brevant {

/// Starts libvips once per process (safe to call from any thread, any number of
/// times) with a small operation cache: the program converts each picture once, and
/// the default cache would keep files and memory it never uses again.
/// Returns false when libvips could not start.
bool initImaging();

/// The imaging libraries this process runs on: libvips's version and, for libvips and
/// the JPEG and PNG libraries it loaded, the file as the file system has it (its real
/// name, which carries the version, its size and its time). An upgrade of any of them
/// may change what a picture is encoded to, even under the same version number.
QString imagingLibraries();

/// The bytes of a buffer libvips saved into (jpegsave_buffer, pngsave_buffer); the
/// buffer itself is let go.
QByteArray takeBlob(_VipsBlob* blob);

} // namespace brevant
