// What the program asks of the desktop over the session bus, with the bus call in the
// test's hands: the calls themselves, and the way out when nobody answers. And when a
// run's end is worth a notification.
#include "app/DesktopShell.h"
#include "app/RunEndNotice.h"
#include "catalogue/GenerationRun.h"
#include "support/Fakes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

/// A session bus that records each call and answers as told.
struct FakeBus {
    // The value every recorded call returns; false plays a bus on which no service replied, which
    // is what sends the code under test to its fallback.
    bool answers = false;
    // Every message handed to the bus, in order; each test expects exactly one per action, so any
    // retry would show up here.
    QList<QDBusMessage> calls;
    // The returned closure captures this, so the FakeBus must outlive whatever holds the call;
    // each test declares the bus before the object that uses it.
    SessionBusCall call() {
        return [this](const QDBusMessage& message) {
            calls << message;
            return answers;
        };
    }
};

// Both answers are run: an answered call returns true and opens nothing, while an unanswered one
// returns false and opens the file's folder instead.
TEST(FileManagerReveal, AsksTheFileManagerToSelectTheFileAndOpensTheFolderWhenNobodyAnswers) {
    // Blanks and accented letters are sent encoded, as addresses must be.
    const QString file = QStringLiteral("/home/anna/Cataloghi più belli/SendToDevice/Quarzel.sqlite");
    // The space becomes %20 and the accented letter its UTF-8 bytes, each percent-encoded, as a
    // file URL requires.
    const QString uri = QStringLiteral("file:///home/anna/Cataloghi%20pi%C3%B9%20belli/SendToDevice/Quarzel.sqlite");
    // A fresh bus and a fresh list of opened folders for each case, so nothing carries over from
    // the answered run.
    for (const bool answers : {true, false}) {
        FakeBus bus;
        bus.answers = answers;
        QList<QUrl> opened;
        // The second argument is the fallback folder opener; here it only records the URLs it is
        // given.
        const FileManagerReveal reveal(bus.call(), [&](const QUrl& folder) { opened << folder; });
        // The result of show mirrors whether the bus answered.
        EXPECT_EQ(reveal.show(file), answers);
        // One call in both cases: an unanswered call is not retried.
        ASSERT_EQ(bus.calls.size(), 1);
        const QDBusMessage& m = bus.calls.first();
        EXPECT_EQ(m.service(), QStringLiteral("org.freedesktop.FileManager1"));
        EXPECT_EQ(m.path(), QStringLiteral("/org/freedesktop/FileManager1"));
        EXPECT_EQ(m.interface(), QStringLiteral("org.freedesktop.FileManager1"));
        EXPECT_EQ(m.member(), QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id; one URI is sent and the startup id is
        // empty.
        ASSERT_EQ(m.arguments().size(), 2);
        EXPECT_EQ(m.arguments().at(0).toStringList(), QStringList{uri});
        EXPECT_EQ(m.arguments().at(1).toString(), QString());
        if (answers) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            // The fallback opens the folder holding the file, as a local-file URL, not the file
            // itself.
            EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/anna/Cataloghi più belli/SendToDevice"))});
        }
    }
}

// The alert callback must run once when nobody answers and never when the service does.
TEST(DesktopNotifier, NotifiesInTheProgramsNameAndAsksForAttentionWhenNobodyAnswers) {
    for (const bool answers : {true, false}) {
        FakeBus bus;
        bus.answers = answers;
        int alerts = 0;
        const DesktopNotifier notifier(bus.call(), [&] { ++alerts; });
        // The first argument is the summary and the second the body, as arguments 3 and 4 below
        // show.
        EXPECT_EQ(notifier.notify(QStringLiteral("Il catalogo è pronto"), QStringLiteral("/srv/Quarzel.sqlite")), answers);
        // Exactly one alert per unanswered notification.
        EXPECT_EQ(alerts, answers ? 0 : 1);
        ASSERT_EQ(bus.calls.size(), 1);
        const QDBusMessage& m = bus.calls.first();
        EXPECT_EQ(m.service(), QStringLiteral("org.freedesktop.Notifications"));
        EXPECT_EQ(m.path(), QStringLiteral("/org/freedesktop/Notifications"));
        EXPECT_EQ(m.interface(), QStringLiteral("org.freedesktop.Notifications"));
        EXPECT_EQ(m.member(), QStringLiteral("Notify"));
        // Notify(s app_name, u replaces_id, s app_icon, s summary, s body, as actions,
        // a{sv} hints, i expire_timeout): the types must match, or the service refuses it.
        const QVariantList a = m.arguments();
        // The eight Notify arguments, each checked for both value and type, since QVariant
        // equality compares the stored type too.
        ASSERT_EQ(a.size(), 8);
        EXPECT_EQ(a.at(0), QVariant(QStringLiteral("Brevant")));
        // A replaces_id of 0 asks for a new notification rather than replacing one.
        EXPECT_EQ(a.at(1), QVariant(uint(0)));
        // The icon is named by the same id that the desktop-entry hint carries.
        EXPECT_EQ(a.at(2), QVariant(QStringLiteral("com.quarzel.Brevant")));
        EXPECT_EQ(a.at(3), QVariant(QStringLiteral("Il catalogo è pronto")));
        EXPECT_EQ(a.at(4), QVariant(QStringLiteral("/srv/Quarzel.sqlite")));
        EXPECT_EQ(a.at(5), QVariant(QStringList()));
        // Hints must be held as a QVariantMap so they are sent as a{sv}; any other map type would
        // not match the signature.
        EXPECT_EQ(a.at(6).metaType(), QMetaType::fromType<QVariantMap>());
        EXPECT_EQ(a.at(6).toMap().value(QStringLiteral("desktop-entry")), QVariant(QStringLiteral("com.quarzel.Brevant")));
        // An expire_timeout of -1 leaves the timeout to the notification server.
        EXPECT_EQ(a.at(7), QVariant(int(-1)));
    }
}

/// The file manager's and the notification service's side, served by the test itself on
/// a bus of its own.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Every URI received, across all calls.
    QStringList shown;
public slots:
    // The slot's name and parameter types form the method that ExportAllSlots exposes under the
    // interface named in Q_CLASSINFO.
    void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown << uris; }
};

class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Three entries per call: the app name, the summary and the desktop-entry hint.
    QStringList received;
public slots:
    // Returns 1 as the notification id; the uint return and the eight parameters must match the
    // signature the caller sends.
    uint Notify(const QString& appName, uint /*replacesId*/, const QString& /*icon*/, const QString& summary,
                const QString& /*body*/, const QStringList& /*actions*/, const QVariantMap& hints, int /*timeout*/) {
        // A missing hint gives an empty string, so a notifier that dropped the hint would fail the
        // comparison below.
        received << appName << summary << hints.value(QStringLiteral("desktop-entry")).toString();
        return 1;
    }
};

// A real bus: a desktop without the services gives an error reply, which counts as no
// answer; with them, the calls reach them with the types they declare.
TEST(DesktopBus, TheServicesTakeTheCallsAndTheirAbsenceLeadsToTheWayOut) {
    // A private session daemon, so the test never touches the desktop's own bus.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    // waitForStarted fails when the binary cannot be run, which counts as a missing daemon and
    // skips rather than fails.
    if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not installed";
    QByteArray address;
    while (!address.contains('\n') && daemon.waitForReadyRead(5000)) address += daemon.readAllStandardOutput();
    // --print-address writes the address as the first line; an empty address means the daemon
    // failed, and its stderr explains why.
    ASSERT_FALSE(address.trimmed().isEmpty()) << daemon.readAllStandardError().toStdString();
    // Kills the daemon on every way out of the test, including the early returns of failed
    // ASSERTs.
    struct Stop {
        QProcess& p;
        ~Stop() {
            p.kill();
            p.waitForFinished(5000);
        }
    } stop{daemon};
    {
        // A named connection, so it can be closed by name once the QDBusConnection copy below is
        // gone.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address.trimmed()), QStringLiteral("desktop-test"));
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        const QString file = QStringLiteral("/srv/cataloghi/SendToDevice/Quarzel.sqlite");

        QList<QUrl> opened;
        int alerts = 0;
        // Both objects use the real bus call over this connection.
        const FileManagerReveal reveal(busCall(bus, 5000), [&](const QUrl& folder) { opened << folder; });
        const DesktopNotifier notifier(busCall(bus, 5000), [&] { ++alerts; });
        // No service owns the name yet, so the call gets an error reply; that counts as no answer
        // and the folder opener runs.
        EXPECT_FALSE(reveal.show(file));
        EXPECT_EQ(opened.size(), 1);
        EXPECT_FALSE(notifier.notify(QStringLiteral("Pronto"), QStringLiteral("fatto")));
        // Likewise, the notifier falls back to one alert.
        EXPECT_EQ(alerts, 1);

        // The services are registered only now, on the same bus, so the same reveal and notifier
        // objects are checked in both states.
        FileManagerService fileManager;
        NotificationService notifications;
        // ExportAllSlots exposes each public slot as a method of the interface named in the
        // class's Q_CLASSINFO.
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // Answered now: show returns true.
        EXPECT_TRUE(reveal.show(file));
        // The service receives the file as the URL string QUrl::fromLocalFile makes of it.
        EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
        // Still one, the earlier fallback's: an answered call opens nothing.
        EXPECT_EQ(opened.size(), 1);
        EXPECT_TRUE(notifier.notify(QStringLiteral("Pronto"), QStringLiteral("fatto")));
        EXPECT_EQ(notifications.received,
                  (QStringList{QStringLiteral("Brevant"), QStringLiteral("Pronto"), QStringLiteral("com.quarzel.Brevant")}));
        // Still one, from the unanswered call before registration.
        EXPECT_EQ(alerts, 1);
        // Unregistered before the service objects go out of scope at the end of the block.
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    // Done outside the block, once the QDBusConnection copy is destroyed; the Stop guard then
    // kills the daemon at the end of the function.
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-test"));
}

// The boundary lies just above 30000 ms: 30001 notifies and 30000 does not, and an active window
// suppresses any run, however long.
TEST(RunEndNotice, OnlyALongRunEndingBehindAnotherWindowIsWorthANotification) {
    struct Case {
        qint64 elapsedMs;
        bool windowActive;
        bool notify;
    } cases[] = {
        {120000, false, true},
        {30001, false, true},
        {30000, false, false},
        {5000, false, false},
        {120000, true, false},
        {5000, true, false},
    };
    // On failure the message shows the elapsed time and the window flag of the case.
    for (const Case& c : cases)
        EXPECT_EQ(runEndWorthNotifying(c.elapsedMs, c.windowActive), c.notify) << c.elapsedMs << " " << c.windowActive;
}

// The same long-run and inactive-window rule applies here, and on top of it only a run that
// started and neither was cancelled nor stopped notifies.
TEST(RunEndNotice, SaysHowTheRunEndedAndNothingForARunThatNeverRanOrWasStopped) {
    // Builds a started run with a database path and 95000 ms elapsed, long enough to notify;
    // change then applies the one difference a case is about.
    auto outcome = [](auto change) {
        GenerationOutcome o;
        o.started = true;
        o.catalogueDatabasePath = QStringLiteral("/srv/SendToDevice/Quarzel.sqlite");
        o.report.elapsedMs = 95000;
        change(o);
        return o;
    };
    struct Case {
        const char* what;
        GenerationOutcome outcome;
        bool windowActive;
        bool notified;
    } cases[] = {
        {"ready", outcome([](GenerationOutcome&) {}), false, true},
        {"failed", outcome([](GenerationOutcome& o) { o.failed = true; o.errorMessage = QStringLiteral("disk full"); }), false, true},
        {"an error after publishing", outcome([](GenerationOutcome& o) { o.errorMessage = QStringLiteral("SQL error"); }), false, true},
        {"window active", outcome([](GenerationOutcome&) {}), true, false},
        {"short", outcome([](GenerationOutcome& o) { o.report.elapsedMs = 2000; }), false, false},
        {"stopped at its checks", outcome([](GenerationOutcome& o) { o.started = false; }), false, false},
        {"cancelled", outcome([](GenerationOutcome& o) { o.cancelled = true; }), false, false},
        {"stopped by the end of the session", outcome([](GenerationOutcome& o) { o.stopped = true; }), false, false},
    };
    // The summary part of each notification, gathered to check that the three endings are worded
    // apart.
    QStringList summaries;
    for (const Case& c : cases) {
        // A fresh UI for each case, so the call count belongs to that case alone.
        test::ScriptedPlatformUi ui;
        EXPECT_EQ(notifyRunEnd(c.outcome, c.windowActive, ui), c.notified) << c.what;
        // A notification is exactly one call on the UI; no notification, no call.
        ASSERT_EQ(ui.calls.size(), c.notified ? 1 : 0) << c.what;
        if (!c.notified) continue;
        ASSERT_TRUE(ui.calls.first().startsWith(QStringLiteral("notify: "))) << c.what;
        // The text before the first " | " is the "notify: " prefix and the summary; the body
        // follows.
        summaries << ui.calls.first().section(QStringLiteral(" | "), 0, 0);
        if (QByteArray(c.what) == "ready") {
            // A finished run's body names the catalogue database.
            EXPECT_TRUE(ui.calls.first().endsWith(QStringLiteral(" | /srv/SendToDevice/Quarzel.sqlite"))) << c.what;
        }
    }
    // Ready, failed and generated with an error each say so in their own words.
    ASSERT_EQ(summaries.size(), 3);
    // Any two endings sharing a summary would shrink the list below three.
    summaries.removeDuplicates();
    EXPECT_EQ(summaries.size(), 3);
}

} // namespace

#include "DesktopShellTest.moc"
