/*
 * Builds each picture's web address from a host in the build settings and a fixed path;
 * DeployITunes opens the support article, every other picture the plug-ins page.
 */
#include "LinkAddresses.h"

#include "BuildConfig.h"

namespace brevant {

// Example: host " h// " and path "//p" give "h/p"; an empty path still yields "h/", and only the
// host is trimmed of spaces.
QString LinkAddresses::join(const QString& host, const QString& path) {
    QString h = host.trimmed();
    while (h.endsWith(QLatin1Char('/'))) h.chop(1);
    QString p = path;
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    return h + QLatin1Char('/') + p;
}

QString LinkAddresses::makerPluginsPage() {
    return join(QStringLiteral(BREVANT_MAKER_SITE), QStringLiteral("/page/orvex-plugins"));
}

QString LinkAddresses::vendorSupportArticle() {
    return join(QStringLiteral(BREVANT_VENDOR_SUPPORT_SITE), QStringLiteral("/en-us/HT201301"));
}

QString linkAddress(LinkPicture picture) {
    return picture == LinkPicture::DeployITunes ? LinkAddresses::vendorSupportArticle()
                                                : LinkAddresses::makerPluginsPage();
}

} // namespace brevant
