// The maker's web presence: the addresses of its pages and the commands that
// open them with the desktop's default browser. Each address is a setting of
// section [Web] of the settings file with a neutral default (see the README);
// only http and https addresses are ever opened.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <string>

namespace qtx {

// Keys of section [Web].
inline constexpr const char* kWebMakerSiteKey = "MakerSite";
inline constexpr const char* kWebMakerBlogKey = "MakerBlog";
inline constexpr const char* kWebFilterLibraryKey = "FilterLibrary";
inline constexpr const char* kWebFacebookKey = "Facebook";
inline constexpr const char* kWebDownloadCenterKey = "DownloadCenter";
inline constexpr const char* kWebDownloadListKey = "DownloadList";

// The address of a [Web] key, or its default when the settings have none.
QString WebAddress(const char* key);

// The maker's web site, ending with "/".
std::string MakerWebSiteAddress();
std::string MakerBlogAddress();
std::string FacebookPageAddress();
std::string FilterLibraryAddress();
// The download list "download.cfg" at the site's root.
std::string DownloadListAddress();

// Each opens its page; false when the address is no web page or the desktop
// could not open it.
bool OpenWebAddress(const std::string& address);
bool OpenWebAddress(const QUrl& url);
bool OpenMakerWebSite();
bool OpenMakerBlog();
bool OpenFilterLibrary();
bool OpenFacebookPage();

// Replaces the desktop's browser (tests); an empty one restores it.
void SetWebAddressOpener(std::function<bool(const std::string& address)> opener);
void SetUrlOpener(std::function<bool(const QUrl&)> opener);

}  // namespace qtx
