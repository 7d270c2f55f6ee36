#pragma once
// What every fuzz target shares: quiet stand-ins for the window's seams, a private
// temporary folder for parsers that only read files, and a check that stops the run
// with a message (libFuzzer keeps the input that got there).
#include "core/Feedback.h"
#include "core/PlatformUi.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace brevant::fuzz {

/// Feedback that records nothing; a halt throws ProgramHalted, as the test doubles do,
/// so the target sees where the program would have ended.
class QuietFeedback : public Feedback {
public:
    void setStatusText(const QString&) override {}
    void showProgress(int, int) override {}
    void resetProgress() override {}
    void writeLog(const QString&, bool haltAfter, bool, bool) override {
        ++lines;
        if (haltAfter) throw ProgramHalted();
    }
    bool debugEnabled() const override { return debug; }

    bool debug = false;
    int lines = 0;
};

/// PlatformUi that answers every box with OK and every dialog with nothing.
class QuietUi : public PlatformUi {
public:
    void message(const QString&) override { ++boxes; }
    void information(const QString&) override { ++boxes; }
    void error(const QString&) override { ++boxes; }
    Answer questionYesNoCancel(const QString&, const QString&, Answer) override { return Answer::Cancel; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    QString folder(const QString&) override { return {}; }
    void openUrl(const QString&) override {}
    void showInFileManager(const QString&) override {}
    void notify(const QString&, const QString&) override {}

    int boxes = 0;
};

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

/// A folder of this process's own below the system's temporary folder, removed at exit.
QString scratchFolder();

/// Writes bytes to name inside the scratch folder (replacing what was there) and
/// returns the full path.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

/// Stops the process with the message when the condition does not hold.
[[noreturn]] void fail(const char* what, const QString& detail);

} // namespace brevant::fuzz

#define FUZZ_CHECK(cond, detail) \
    do { \
        if (!(cond)) ::brevant::fuzz::fail(#cond, (detail)); \
    } while (0)
