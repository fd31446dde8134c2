// The maker's web presence: the addresses of its pages and the commands that
// open them with the desktop's default handler. Each address is a setting of
// section [Web] of the settings file, with a built-in default; downloads use
// HTTPS where the address allows.
#pragma once

#include <functional>
#include <string>

namespace qtx {

// The maker's web site, ending with "/" (key Site).
std::string MakerWebSiteAddress();
// The blog (key Blog), the social-network page (key Facebook), the online
// filter library (key FilterLibrary).
std::string MakerBlogAddress();
std::string FacebookPageAddress();
std::string FilterLibraryAddress();
// The download list "download.cfg" at the site's root (key DownloadList).
std::string DownloadListAddress();

// Opens an address with the desktop's default handler; false when none
// took it.
bool OpenWebAddress(const std::string& address);
bool OpenMakerWebSite();
bool OpenMakerBlog();
bool OpenFilterLibrary();
bool OpenFacebookPage();

// Replaces the desktop's handler (an empty one restores it); for tests.
void SetWebAddressOpener(std::function<bool(const std::string& address)> opener);

}  // namespace qtx
