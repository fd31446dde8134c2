// The maker's web presence: the addresses of its pages. Each address is a
// setting of section [Web] of the settings file with a neutral default (see
// the README); the pages open through OpenLink (services/forms/open_link.h),
// which opens only http and https addresses.
#pragma once

#include <QString>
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

}  // namespace qtx
