// Program start: the application, its title, the main window and the message loop.
#include "MainWindow.h"
#include "QtPlatformUi.h"
#include "app/shell/AppPaths.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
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

    brevant::QtPlatformUi ui;
    brevant::MainWindow window(ui, brevant::AppPaths::current());
    if (window.startupEnded()) return window.exitCode();
    ui.setParentWindow(&window);

    // When the session ends (SIGTERM, SIGINT, SIGHUP) the window closes as if the user
    // closed it, so the settings are saved and the log gets its closing line.
    QSocketNotifier* notifier = nullptr;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            window.close();
        });
        struct sigaction sa {};
        sa.sa_handler = onTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }

    window.show();
    return app.exec();
}
