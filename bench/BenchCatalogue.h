#pragma once

#include "BenchData.h"
#include "catalogue/GenerationRun.h"
#include "core/AppPaths.h"

#include <QFile>

namespace brevant::bench {

/// Writes every model of table into a new catalogue at file by a generation run that
/// finds no pictures (imagePath holds none), as the benchmarks' starting catalogue.
inline bool writeCatalogueWithoutPictures(const QString& file, const AppPaths& paths, ModelTable& table,
                                          const QString& imagePath) {
    GenerationInputs in;
    in.imagePath = imagePath;
    in.maxPixelAreaText = QStringLiteral("500000");
    in.homePage = QStringLiteral("https://example.com");
    in.paths = paths;
    BenchFeedback feedback;
    QuietUi ui;
    int counter = 1;
    QFile::remove(paths.catalogueDatabasePath());
    const GenerationOutcome out = GenerateDatabase(in, table, counter, feedback, ui).run();
    if (!out.errorMessage.isEmpty() || out.failed) return false;
    QFile::remove(file);
    return QFile::rename(paths.catalogueDatabasePath(), file);
}

} // namespace brevant::bench
