/*
 * Runs one update check against a primary site and up to three mirrors. The constructor copies the
 * settings into public fields. checkForUpdates then looks for the first site that delivers a
 * FileVersion list and compares its first line with ApplicationVersion. After a Yes at the prompt
 * it fetches and verifies the signed file list and archive, asking the working site first. Every
 * download shares m_downloader and the limits held in m_limits. The verified archive bytes are
 * unpacked into a freshly emptied update folder, and the resolved list is saved there as
 * "FileList". Any failure after unpacking removes that folder again.
 */
#include "update/LiveUpdate.h"

#include "core/Feedback.h"
#include "update/MinisignVerifier.h"
#include "update/SafeZipExtractor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brevant {

// When installed, short text downloads go to the temporary folder. Otherwise they go to the
// program's own folder, which gets a trailing slash because the temporary names are appended to it
// directly.
LiveUpdate::LiveUpdate(const UpdateSettings& settings, LiveUpdateView& view, LiveUpdatePrompt& prompt)
    : m_programFolder(settings.installed ? settings.effectiveTempDir()
                                         : QFileInfo(settings.programPath).absolutePath() + QLatin1Char('/')),
      m_publicKey(settings.publicKey),
      m_siteAnswerTimeoutMs(settings.siteAnswerTimeoutMs),
      m_versionLookupTimeoutMs(settings.versionLookupTimeoutMs),
      m_view(view),
      m_prompt(prompt),
      m_downloader(settings.transferTimeoutMs, settings.tls) {
    // An empty version in the settings falls back to getOwnFileVersion.
    ApplicationVersion = settings.applicationVersion.isEmpty() ? getOwnFileVersion() : settings.applicationVersion;
    ApplicationWebAddress = settings.primary;
    ApplicationWebAddressMirror1 = settings.mirror1;
    ApplicationWebAddressMirror2 = settings.mirror2;
    ApplicationWebAddressMirror3 = settings.mirror3;
    ApplicationFolders = FolderMacroValues::forLinux(settings.programPath, settings.effectiveTempDir());
}

QString LiveUpdate::expandFolderMacros(const QString& text) const {
    return brevant::expandFolderMacros(text, ApplicationFolders);
}

bool LiveUpdate::downloadFile(const QString& address, const QString& file) {
    // Every download goes through the one downloader with whatever limits m_limits holds at the
    // time. While the version look-up's tighter limits are set, they apply here too.
    return m_downloader.download(address, file, [this](qint64 bytes) { m_view.onProgress(bytes); }, nullptr,
                                 m_limits);
}

bool LiveUpdate::downloadTextList(const QString& address, QStringList& list, QByteArray* bytes) {
    list.clear();
    // The name is the local time to the millisecond, with no extension.
    const QString temp = m_programFolder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    bool ok = downloadFile(address, temp);
    if (ok) {
        QFile f(temp);
        ok = f.open(QIODevice::ReadOnly);
        if (ok) {
            const QByteArray content = f.readAll();
            list = downloadedTextLines(content);
            if (bytes) *bytes = content;
        }
    }
    // Removed on every path, including a failed download or a failed open, so nothing is left
    // behind in the program's folder.
    QFile::remove(temp);
    // An empty list counts as a failure, which lets callers take list.first() without a check.
    return ok && !list.isEmpty();
}

QString LiveUpdate::baseAddress(const QString& site) const {
    // Only surrounding whitespace is dropped from the site. ApplicationName and a slash follow it
    // directly, so the site text must end with its own separator.
    return site.trimmed() + ApplicationName + QLatin1Char('/');
}

QStringList LiveUpdate::siteOrder(int workingSite) const {
    const QStringList all{ApplicationWebAddress, ApplicationWebAddressMirror1, ApplicationWebAddressMirror2,
                          ApplicationWebAddressMirror3};
    // The working site comes first, then all four in their usual order, so it is asked again in
    // its own place. For example, workingSite 2 gives mirror2, primary, mirror1, mirror2, mirror3.
    // value() yields an empty string for an index outside 0..3.
    return QStringList{all.value(workingSite)} + all;
}

bool LiveUpdate::downloadTextFromSite(const QString& site, const QString& name, QStringList& list,
                                      QByteArray* bytes, QString* usedAddress) {
    // Each text file is looked for with ".txt" first and then without an extension.
    for (const QString& candidate : {name + QStringLiteral(".txt"), name}) {
        const QString address = baseAddress(site) + candidate;
        if (downloadTextList(address, list, bytes)) {
            if (usedAddress) *usedAddress = address;
            return true;
        }
        // A site that gave no answer at all is not asked for the other name.
        if (!m_downloader.siteAnswered()) return false;
    }
    return false;
}

QByteArray LiveUpdate::downloadSignature(const QString& address) {
    // No progress reports here: the bar belongs to the archive.
    const QString temp = m_programFolder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                         + QStringLiteral(".minisig");
    QByteArray content;
    // An empty result, from a failed download or an unreadable file, is what verifyOrRefuse
    // reports as a missing signature.
    if (m_downloader.download(address + QStringLiteral(".minisig"), temp, {}, nullptr, m_limits)) {
        QFile f(temp);
        if (f.open(QIODevice::ReadOnly)) content = f.readAll();
    }
    QFile::remove(temp);
    return content;
}

void LiveUpdate::verifyOrRefuse(const QByteArray& data, const QString& address, const QString& what) {
    const QByteArray signature = downloadSignature(address);
    // An empty .minisig file is refused the same way as a missing one.
    if (signature.isEmpty())
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update was refused: the %1 at %2 has no signature.").arg(what, address));
    QString reason;
    // A new verifier reads the key on each call. A key it cannot read makes verify return false,
    // so the update is refused.
    if (!MinisignVerifier(m_publicKey).verify(data, signature, &reason))
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update was refused: the signature of the %1 at %2 is not valid (%3).")
                            .arg(what, address, reason));
}

void LiveUpdate::prepareUpdateFolder(const QString& folder) {
    // Whatever lies at the folder's place from an earlier attempt goes first; a link
    // there is removed itself and never followed.
    const QFileInfo fi(folder);
    // isSymLink is tested first because exists and isDir look through a link. Without it, a link
    // to a folder would be taken for the folder itself, and a dangling link would count as absent.
    if (fi.isSymLink() || (fi.exists() && !fi.isDir())) {
        if (!QFile::remove(folder))
            throw UserError(QCoreApplication::translate("LiveUpdate", "The update folder \"%1\" cannot be prepared.").arg(folder));
    } else if (fi.isDir() && !QDir(folder).removeRecursively()) {
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update folder \"%1\" cannot be emptied.").arg(folder));
    }
    // mkpath also creates missing parents, and it succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) throw UserError(QCoreApplication::translate("LiveUpdate", "The update folder \"%1\" cannot be created.").arg(folder));
}

LiveUpdate::Result LiveUpdate::checkForUpdates() {
    m_view.onLog(QCoreApplication::translate("LiveUpdate", "Checking version ..."));
    m_view.setProgressMaximum(1);

    const QStringList sites{ApplicationWebAddress, ApplicationWebAddressMirror1, ApplicationWebAddressMirror2,
                            ApplicationWebAddressMirror3};
    // The main window waits for this look-up: each site has a short while to answer,
    // and all of them together a fixed time, so a silent network holds the start for
    // no longer than that. The downloads after a Yes keep the usual limit.
    m_limits.silenceMs = m_siteAnswerTimeoutMs;
    m_limits.deadline = QDeadlineTimer(m_versionLookupTimeoutMs);
    int working = -1;
    // Stops at the first site that delivers. It also stops once the shared deadline has passed,
    // since later sites would start with no time left.
    for (int i = 0; i < sites.size() && working < 0; ++i) {
        // versionList is emptied by each attempt, so it only holds lines when a site delivered.
        if (downloadTextFromSite(sites[i], QStringLiteral("FileVersion"), versionList, nullptr, nullptr)) working = i;
        else if (m_downloader.reachedDeadline()) break;
    }
    // Back to the default limits before the prompt and the downloads that follow a Yes.
    m_limits = {};
    // No reachable site is reported as NoUpdate, not as an error.
    if (working < 0) return Result::NoUpdate;
    m_view.onLog(QCoreApplication::translate("LiveUpdate", "Site: %1").arg(sites[working].trimmed()));

    // Only the first line is compared; the whole text goes to the prompt. When isNewerVersion does
    // not hold, the check ends here.
    if (!isNewerVersion(versionList.first().trimmed(), ApplicationVersion)) {
        m_view.onLog(QCoreApplication::translate("LiveUpdate", "Software is up-to-date!"));
        return Result::NoUpdate;
    }
    // The checkbox state is written back whatever the answer, so a No still keeps a changed "Check
    // on Startup".
    bool autoUpdate = applicationAutoUpdate;
    const bool yes = m_prompt.askToDownload(versionList.join(QLatin1Char('\n')), autoUpdate);
    applicationAutoUpdate = autoUpdate;
    m_view.showWindow();
    if (!yes) return Result::Declined;

    m_view.onLog(QCoreApplication::translate("LiveUpdate", "Download filelist ..."));
    m_view.setProgressMaximum(1);
    // Every later download starts at the site that answered the version look-up.
    const QStringList order = siteOrder(working);
    QString fileListAddress;
    QByteArray fileListBytes;
    for (const QString& site : order)
        if (downloadTextFromSite(site, QStringLiteral("FileList"), fileList, &fileListBytes, &fileListAddress)) break;
    // fileListAddress is set only on success, so an empty one means every site in the order
    // failed.
    if (fileListAddress.isEmpty())
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update was refused: no update site delivered the list of update files."));
    // The raw bytes are verified, not the parsed lines, because the signature covers the file
    // exactly as served.
    verifyOrRefuse(fileListBytes, fileListAddress, QCoreApplication::translate("LiveUpdate", "file list"));

    // The first line names the archive and gives the size used for the progress bar. A name that
    // isPlainFileName rejects is never joined to userTempDir.
    const ArchiveEntry archive = parseArchiveLine(fileList.first());
    if (!isPlainFileName(archive.name))
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update was refused: the file list names no usable archive (\"%1\").").arg(archive.name));
    m_view.onLog(QCoreApplication::translate("LiveUpdate", "Download \"%1\" ...").arg(archive.name));
    m_view.setProgressMaximum(archive.size);

    const QString archivePath = ApplicationFolders.userTempDir + archive.name;
    QString archiveAddress;
    for (const QString& site : order) {
        const QString address = baseAddress(site) + archive.name;
        if (downloadFile(address, archivePath)) {
            archiveAddress = address;
            break;
        }
    }
    if (archiveAddress.isEmpty())
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive \"%1\" could not be downloaded from any update site.").arg(archive.name));

    // The whole archive is held in memory so that the verified bytes are the very bytes unpacked.
    // Reading the file again after verification could see different content.
    QByteArray archiveBytes;
    {
        QFile f(archivePath);
        if (!f.open(QIODevice::ReadOnly))
            throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive \"%1\" cannot be read: %2").arg(archivePath, f.errorString()));
        archiveBytes = f.readAll();
    }
    try {
        verifyOrRefuse(archiveBytes, archiveAddress, QCoreApplication::translate("LiveUpdate", "archive"));
    } catch (...) {
        QFile::remove(archivePath); // unverified content is not left lying about
        throw;
    }

    // The unpacking works on the bytes that were verified, not on the file again.
    const QString folder = ApplicationFolders.userTempDir + updateFolderName(archive.name);
    // Anything from an earlier attempt is removed first, so older files never mix into this update
    // folder.
    prepareUpdateFolder(folder);
    try {
        SafeZipExtractor::extract(archiveBytes, folder);
        // Cleared again below if a later step throws, so after a refusal it names no folder.
        ApplicationUpdateDir = folder;

        // For example, a list of four lines gives three further lines, logged as "1 of 3" to "3 of
        // 3".
        const int further = static_cast<int>(fileList.size()) - 1;
        // The archive line is kept as it stands. Each further line is rewritten with this check's
        // folder macros.
        QStringList resolved{fileList.first()};
        for (int n = 1; n <= further; ++n) {
            const QString& line = fileList.at(n);
            m_view.onLog(QCoreApplication::translate("LiveUpdate", "Process %1 of %2 \"%3\" ...").arg(n).arg(further).arg(fileListTarget(line)));
            resolved << rewriteFileListLine(line, ApplicationFolders);
        }
        // From here on fileList holds the resolved lines, not the downloaded ones.
        fileList = resolved;

        // QSaveFile writes to a temporary file and renames it only on commit, so a half-written
        // FileList never appears under its name.
        QSaveFile out(folder + QStringLiteral("/FileList"));
        if (!out.open(QIODevice::WriteOnly)
            || out.write((fileList.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !out.commit())
            throw UserError(QCoreApplication::translate("LiveUpdate", "The file list cannot be saved in \"%1\": %2").arg(folder, out.errorString()));
    } catch (...) {
        // Also undoes a partial unpack, so a refused update leaves no update folder behind.
        QDir(folder).removeRecursively();
        ApplicationUpdateDir.clear();
        throw;
    }
    m_view.onLog(QCoreApplication::translate("LiveUpdate", "Download Complete!"));
    return Result::Accepted;
}

} // namespace brevant
