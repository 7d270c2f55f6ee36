#pragma once
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"
#include "update/UrlDownloader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brevant {

/// What the check shows while it runs. The update window implements it; tests record.
class LiveUpdateView {
public:
    virtual ~LiveUpdateView() = default;
    /// A new line of the log; the window lets pending events run afterwards.
    virtual void onLog(const QString& text) = 0;
    /// The progress bar's maximum (1 while text files are fetched, the archive's size
    /// while it downloads).
    virtual void setProgressMaximum(qint64 maximum) = 0;
    /// Bytes of the current download received so far.
    virtual void onProgress(qint64 downloadedBytes) = 0;
    /// Makes the window visible; called once the user has answered the prompt.
    virtual void showWindow() = 0;
};

/// The question whether to download a newer version.
class LiveUpdatePrompt {
public:
    virtual ~LiveUpdatePrompt() = default;
    /// updateVersion: the version file's whole text. autoUpdate: in, the state the
    /// "Check on Startup" box opens with; out, the state it was left in.
    /// Returns true for Yes.
    virtual bool askToDownload(const QString& updateVersion, bool& autoUpdate) = 0;
};

/// One update check: finds a site with a newer version, asks, downloads and verifies
/// the file list and the archive, unpacks the archive into the update folder and
/// writes the resolved "FileList" there. Refusals (a site that delivers no archive, a
/// missing or wrong signature, an archive entry that would land outside the update
/// folder, a bad file-list line) throw UserError; the caller shows the message and
/// does not hand over.
class LiveUpdate {
public:
    /// Results of checkForUpdates.
    enum class Result { NoUpdate = 0, Accepted = 6, Declined = 7 };

    LiveUpdate(const UpdateSettings& settings, LiveUpdateView& view, LiveUpdatePrompt& prompt);

    /// The folder of this application on every update site.
    QString ApplicationName = QStringLiteral("Quarzel");
    QString ApplicationVersion;
    QString ApplicationWebAddress;
    QString ApplicationWebAddressMirror1;
    QString ApplicationWebAddressMirror2;
    QString ApplicationWebAddressMirror3;
    /// %WINDIR% ... %ROOTDIR%; userTempDir is also where the archive and the update
    /// folder go.
    FolderMacroValues ApplicationFolders;
    bool applicationAutoUpdate = true;
    /// The update folder, set once the archive has been unpacked.
    QString ApplicationUpdateDir;

    /// Lines of the version file and of the file list as last downloaded.
    QStringList versionList;
    QStringList fileList;

    /// Runs the check; see Result. Throws UserError when an accepted update is refused.
    Result checkForUpdates();

    /// Downloads an address into a file, reporting progress to the view.
    bool downloadFile(const QString& address, const QString& file);
    /// Downloads a text file into list (emptied first) through a temporary file in the
    /// program's folder (the temporary folder when installed) that is deleted again in
    /// every case. True when the download worked and gave at least one line. bytes, when
    /// given, receives the raw content.
    bool downloadTextList(const QString& address, QStringList& list, QByteArray* bytes = nullptr);
    /// The destination macros resolved with this check's folders.
    QString expandFolderMacros(const QString& text) const;

private:
    QStringList siteOrder(int workingSite) const;
    QString baseAddress(const QString& site) const;
    bool downloadTextFromSite(const QString& site, const QString& name, QStringList& list,
                              QByteArray* bytes, QString* usedAddress);
    QByteArray downloadSignature(const QString& address);
    void verifyOrRefuse(const QByteArray& data, const QString& address, const QString& what);
    void prepareUpdateFolder(const QString& folder);

    QString m_programFolder; ///< where text downloads stay briefly; the temporary folder when installed
    QString m_publicKey;
    int m_siteAnswerTimeoutMs;
    int m_versionLookupTimeoutMs;
    /// Limits of the downloads now running (the version look-up has tighter ones).
    DownloadLimits m_limits;
    LiveUpdateView& m_view;
    LiveUpdatePrompt& m_prompt;
    UrlDownloader m_downloader;
};

} // namespace brevant
