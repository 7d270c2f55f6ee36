#pragma once
#include <QString>

namespace brevant {

/// The four pictures that open web pages: the welcome picture of the first page and
/// the three deploy tiles of the last.
enum class LinkPicture { Welcome, DeployCloud, DeployITunes, DeployAndroid };

/// The web pages that the pictures open. The hosts are build settings
/// (BREVANT_MAKER_SITE, BREVANT_VENDOR_SUPPORT_SITE); the paths are fixed.
struct LinkAddresses {
    /// The maker's plug-ins page: welcome picture, Cloud and Android tiles.
    static QString makerPluginsPage();
    /// The tablet vendor's support article: iTunes tile.
    static QString vendorSupportArticle();

    /// host joined to path with exactly one slash between them.
    static QString join(const QString& host, const QString& path);
};

/// The address that picture opens.
QString linkAddress(LinkPicture picture);

} // namespace brevant
