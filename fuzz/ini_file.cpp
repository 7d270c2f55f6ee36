// The configuration file on any bytes. A file read and not changed is written back byte
// for byte; the settings the program writes back read again as written (line breaks in
// a value become blanks, blanks at its ends go); and saving what was read a second time
// changes nothing more.
#include "FuzzSupport.h"
#include "core/Configuration.h"
#include "core/IniFile.h"

using namespace brevant;
using namespace brevant::fuzz;

namespace {

// Every call writes to the same name, replacing the previous file, so a load that fails on any
// bytes stops the run with the loader's error.
IniFile loaded(const QByteArray& bytes) {
    const QString path = writeScratchFile(QStringLiteral("brevant.ini"), bytes);
    IniFile ini;
    QString error;
    FUZZ_CHECK(ini.load(path, &error), error);
    return ini;
}

// What a value reads back as once written.
QString asStored(const QString& value) {
    QString t = value;
    // Line breaks become blanks before trimming, so "a\r\n" becomes "a  " and then "a". Only
    // blanks and tabs are trimmed, unlike QString::trimmed, which removes every kind of
    // whitespace.
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // For " \tx y ", from stops at 2 and to at 5, giving "x y".
    qsizetype from = 0, to = t.size();
    while (from < to && (t[from] == QLatin1Char(' ') || t[from] == QLatin1Char('\t'))) ++from;
    while (to > from && (t[to - 1] == QLatin1Char(' ') || t[to - 1] == QLatin1Char('\t'))) --to;
    return t.mid(from, to - from);
}

// Only the written side goes through asStored; the read value must already match it exactly.
void checkSame(const QString& key, const QString& written, const QString& read) {
    FUZZ_CHECK(asStored(written) == read, key + QStringLiteral(": \"") + written + QStringLiteral("\" read as \"") + read + QLatin1Char('"'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    IniFile ini = loaded(bytes);
    // Holds for every input, whatever it contains: loading and then taking contents with no change
    // gives back the same bytes.
    FUZZ_CHECK(ini.contents() == bytes, QStringLiteral("an unchanged file is written differently"));

    // save writes into the same IniFile that was loaded, so saved is the input with the program's
    // values written over it.
    Configuration first;
    first.load(ini);
    first.save(ini);
    const QByteArray saved = ini.contents();

    IniFile again = loaded(saved);
    Configuration second;
    second.load(again);
    // importType is compared only when the first read gave a non-negative value; a negative one
    // need not read back the same.
    if (first.importType >= 0) FUZZ_CHECK(second.importType == first.importType, QString::number(second.importType));
    checkSame(QStringLiteral("Database"), first.database, second.database);
    checkSame(QStringLiteral("DatabaseUserName"), first.databaseUserName, second.databaseUserName);
    // Whatever the input held, the reloaded password must be empty.
    FUZZ_CHECK(second.databasePassword.isEmpty(), second.databasePassword);
    checkSame(QStringLiteral("PathExportTVL3"), first.pathExportTVL3, second.pathExportTVL3);
    checkSame(QStringLiteral("PathExportCVS"), first.pathExportCSV, second.pathExportCSV);
    checkSame(QStringLiteral("PathVariants"), first.pathVariants, second.pathVariants);
    checkSame(QStringLiteral("ImagePath"), first.imagePath, second.imagePath);
    checkSame(QStringLiteral("AnimationPath"), first.animationPath, second.animationPath);
    checkSame(QStringLiteral("Logo"), first.logo, second.logo);
    checkSame(QStringLiteral("LogoLink"), first.logoLink, second.logoLink);
    checkSame(QStringLiteral("SplashScreenHorizontal"), first.splashScreenHorizontal, second.splashScreenHorizontal);
    checkSame(QStringLiteral("SplashScreenVertical"), first.splashScreenVertical, second.splashScreenVertical);
    // Switches and numbers are compared exactly, without asStored.
    FUZZ_CHECK(second.updateOldDatabase == first.updateOldDatabase && second.deletePreviousData == first.deletePreviousData
                   && second.startNewDatabase == first.startNewDatabase && second.finalVacuum == first.finalVacuum
                   && second.imageQuality == first.imageQuality && second.deviceDPI == first.deviceDPI,
               QStringLiteral("a switch or number changed"));

    // second was loaded from saved, so writing it into again is compared with saved, not with the
    // first input.
    second.save(again);
    FUZZ_CHECK(again.contents() == saved, QStringLiteral("a second save changed the file"));
    return 0;
}
