#include "shell/web_links.h"

#include <QDesktopServices>
#include <QUrl>

#include "ini/ini_file.h"
#include "os/folders.h"

namespace qtx {

namespace {

constexpr const char* kWebLinksSection = "Web";
constexpr const char* kWebLinksSiteDefault = "https://www.corvalin.com/";

std::function<bool(const std::string&)>& WebLinksOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

std::string WebLinksSetting(const char* key, const std::string& def) {
  try {
    const TMemIniFile ini(DefaultSettingsIniPath());
    const std::string value = ini.ReadString(kWebLinksSection, key, def);
    return value.empty() ? def : value;
  } catch (const std::exception&) {
    return def;
  }
}

}  // namespace

std::string MakerWebSiteAddress() {
  std::string site = WebLinksSetting("Site", kWebLinksSiteDefault);
  if (site.back() != '/') site += '/';
  return site;
}

std::string MakerBlogAddress() { return WebLinksSetting("Blog", MakerWebSiteAddress() + "blog/"); }
std::string FacebookPageAddress() { return WebLinksSetting("Facebook", "https://www.facebook.com/corvalin"); }
std::string FilterLibraryAddress() { return WebLinksSetting("FilterLibrary", MakerWebSiteAddress() + "filters/"); }
std::string DownloadListAddress() { return WebLinksSetting("DownloadList", MakerWebSiteAddress() + "download.cfg"); }

void SetWebAddressOpener(std::function<bool(const std::string& address)> opener) {
  WebLinksOpener() = std::move(opener);
}

bool OpenWebAddress(const std::string& address) {
  if (WebLinksOpener()) return WebLinksOpener()(address);
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

bool OpenMakerWebSite() { return OpenWebAddress(MakerWebSiteAddress()); }
bool OpenMakerBlog() { return OpenWebAddress(MakerBlogAddress()); }
bool OpenFilterLibrary() { return OpenWebAddress(FilterLibraryAddress()); }
bool OpenFacebookPage() { return OpenWebAddress(FacebookPageAddress()); }

}  // namespace qtx
