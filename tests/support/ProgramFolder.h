#pragma once
// A pretend installation for tests that drive the window or a run: the program's own
// files in a folder, beside an executable the program takes to be its own.
#include "core/AppPaths.h"

#include <QString>

namespace brevant::test {

/// Copies the program's own files (the empty catalogue and the no-image picture) into
/// folder and returns the paths the program has when its executable is folder/brevant.
/// A file that cannot be copied fails the running test.
AppPaths installProgramFiles(const QString& folder);

/// Copies the built program into folder as folder/brevant, runnable, and returns that
/// path. A program that cannot be copied fails the running test.
QString installExecutable(const QString& folder);

} // namespace brevant::test
