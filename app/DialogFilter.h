#pragma once
#include <QString>

namespace brevant {

/// Turns a file-dialog filter of the form "Text files (*.txt)|*.txt|All files (*.*)|*.*"
/// into Qt's "Text files (*.txt *.TXT);;All files (*)". Each pattern also gets its
/// upper-case twin, because names are matched case-sensitively here while the files
/// often come from systems that do not care ("MODELS.CSV"); "*.*" means every file,
/// names without a dot included.
QString qtFileDialogFilter(const QString& filter);

} // namespace brevant
