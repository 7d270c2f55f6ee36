// Program start: the command line, then either the unattended run or the application,
// its title, the main window and the message loop.
#include "BuildConfig.h"
#include "MainWindow.h"
#include "QtPlatformUi.h"
#include "catalogue/GenerationRun.h"
#include "core/AppPaths.h"
#include "core/Translations.h"
#include "catalogue/widgets/CatalogueView.h"
#include "session/BatchRun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
brevant::MainWindow* g_window = nullptr;

// The session is ending: close the window as the user would, so the settings are saved
// and the log gets its closing line. A generation run (it runs inside an event handler
// and sees the request itself at its next model) ends first, without publishing;
// a dialog that waits for an answer is dismissed, so nothing holds the program back.
void closeWhenIdle() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(50, g_window, &closeWhenIdle);
        return;
    }
    if (g_window->session().runActive()) {
        QTimer::singleShot(50, g_window, &closeWhenIdle);
        return;
    }
    g_window->close();
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before an application exists: only the window needs a
    // display.
    QCommandLineParser parser;
    brevant::CommandLine::setUp(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const bool parsed = parser.parse(arguments);
    const bool batch = parsed && parser.isSet(QStringLiteral("batch"));
    if (!parsed || batch || parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("brevant"));
        QCoreApplication::setApplicationVersion(QStringLiteral(BREVANT_VERSION));
        return brevant::BatchRun::fromCommandLine(parser, parsed);
    }
    // Options of the unattended run mean nothing to the window.
    for (const char* name : {"config", "overwrite", "password-file", "locale", "check"}) {
        if (parser.isSet(QLatin1String(name))) {
            std::fprintf(stderr, "brevant: --%s is an option of --batch\n", name);
            return int(brevant::BatchExit::WrongUsage);
        }
    }
    const bool view = parser.isSet(QStringLiteral("view"));
    if (view && !parser.positionalArguments().isEmpty()) {
        std::fputs("brevant: --view names its file; no other file may be named\n", stderr);
        return int(brevant::BatchExit::WrongUsage);
    }
    if (parser.positionalArguments().size() > 1) {
        std::fputs("brevant: at most one file may be named\n", stderr);
        return int(brevant::BatchExit::WrongUsage);
    }
    // A file named on the command line (the menu entry's %f), for the window to open.
    const QString fileToOpen = parser.positionalArguments().value(0);

    // Without a display Qt would abort with a terse platform-plugin error; say what is
    // needed instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("Brevant is a desktop program and needs a graphical display, but none is set "
                   "(DISPLAY is empty).\nStart it from a desktop session, or on a virtual display: "
                   "xvfb-run -a brevant\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevant"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quarzel Data Import Utility"));
    // Lets the desktop match the window to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quarzel.Brevant"));

    // Before any window or message box, so they all come up in the user's language.
    const brevant::Translations translations(brevant::AppPaths::current());
    // A look inside a catalogue file, without the wizard; the file is only read.
    if (view) {
        brevant::CatalogueView catalogue(parser.value(QStringLiteral("view")));
        QString error;
        if (!catalogue.open(&error)) {
            std::fprintf(stderr, "brevant: the catalogue \"%s\" cannot be shown: %s\n",
                         parser.value(QStringLiteral("view")).toLocal8Bit().constData(), error.toLocal8Bit().constData());
            return int(brevant::BatchExit::WrongUsage);
        }
        catalogue.exec();
        return 0;
    }
    brevant::QtPlatformUi ui;
    brevant::MainWindow window(ui, brevant::AppPaths::current());
    if (window.startupEnded()) return window.exitCode();
    ui.setParentWindow(&window);

    // When the session ends (SIGTERM, SIGINT, SIGHUP) a generation run stops at its next
    // model, leaving the catalogue as it was, and the window closes as if the user
    // closed it.
    g_window = &window;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            closeWhenIdle();
        });
        brevant::installStopSignals(g_signalPipe[1]);
    } else {
        brevant::installStopSignals(-1);
    }

    // A file opened with the program from the desktop (its menu entry's %f); a
    // message about it can be closed by the end of the session like any other.
    if (!fileToOpen.isEmpty()) window.openFileFromDesktop(fileToOpen);
    window.show();
    return app.exec();
}
