// The maker's web pages, opened in the desktop's default browser. The
// addresses are settings ([Web] section of the settings file) with neutral
// defaults; see the README.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace qtx {

// The address of a [Web] key, or its default when the settings have none.
QString WebAddress(const char* key);

// Keys and defaults.
inline constexpr const char* kWebMakerSiteKey = "MakerSite";
inline constexpr const char* kWebMakerBlogKey = "MakerBlog";
inline constexpr const char* kWebFilterLibraryKey = "FilterLibrary";
inline constexpr const char* kWebFacebookKey = "Facebook";
inline constexpr const char* kWebDownloadCenterKey = "DownloadCenter";

// Each opens its page; false when the desktop could not open it.
bool OpenMakerWebSite();
bool OpenMakerBlog();
bool OpenFilterLibrary();
bool OpenFacebookPage();
bool OpenWebAddress(const QUrl& url);

// Replaces the desktop's browser (tests); empty restores it.
void SetUrlOpener(std::function<bool(const QUrl&)> opener);

}  // namespace qtx
