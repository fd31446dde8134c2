#include "shell/web_links.h"

#include <QDesktopServices>
#include <cstring>

#include "ini/ini_file.h"
#include "os/folders.h"

namespace qtx {

namespace {

constexpr const char* kWebSection = "Web";

std::function<bool(const std::string&)>& WebAddressOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

const char* WebDefaultAddress(const char* key) {
  struct TWebDefault {
    const char* Key;
    const char* Address;
  };
  static constexpr TWebDefault kDefaults[] = {
      {kWebMakerSiteKey, "https://www.corvalin.example/"},
      {kWebMakerBlogKey, "https://www.corvalin.example/blog/"},
      {kWebFilterLibraryKey, "https://www.corvalin.example/filter-library/"},
      {kWebFacebookKey, "https://www.corvalin.example/facebook/"},
      {kWebDownloadCenterKey, "https://www.corvalin.example/downloads/"},
      {kWebDownloadListKey, "https://www.corvalin.example/download.cfg"},
  };
  for (const TWebDefault& d : kDefaults)
    if (std::strcmp(d.Key, key) == 0) return d.Address;
  return "";
}

}  // namespace

QString WebAddress(const char* key) {
  std::string address = WebDefaultAddress(key);
  try {
    const TMemIniFile ini(DefaultSettingsIniPath());
    const std::string value = ini.ReadString(kWebSection, key, address);
    if (!value.empty()) address = value;
  } catch (const std::exception&) {
    // No settings: the default address.
  }
  return QString::fromStdString(address);
}

std::string MakerWebSiteAddress() {
  std::string site = WebAddress(kWebMakerSiteKey).toStdString();
  if (site.empty() || site.back() != '/') site += '/';
  return site;
}
std::string MakerBlogAddress() { return WebAddress(kWebMakerBlogKey).toStdString(); }
std::string FacebookPageAddress() { return WebAddress(kWebFacebookKey).toStdString(); }
std::string FilterLibraryAddress() { return WebAddress(kWebFilterLibraryKey).toStdString(); }
std::string DownloadListAddress() { return WebAddress(kWebDownloadListKey).toStdString(); }

bool OpenWebAddress(const std::string& address) {
  // Only web pages: a setting cannot make the program open a file or run a scheme handler.
  const QUrl url(QString::fromStdString(address));
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return false;
  if (WebAddressOpener()) return WebAddressOpener()(address);
  return QDesktopServices::openUrl(url);
}

bool OpenWebAddress(const QUrl& url) { return OpenWebAddress(url.toString().toStdString()); }

bool OpenMakerWebSite() { return OpenWebAddress(MakerWebSiteAddress()); }
bool OpenMakerBlog() { return OpenWebAddress(MakerBlogAddress()); }
bool OpenFilterLibrary() { return OpenWebAddress(FilterLibraryAddress()); }
bool OpenFacebookPage() { return OpenWebAddress(FacebookPageAddress()); }

void SetWebAddressOpener(std::function<bool(const std::string& address)> opener) {
  WebAddressOpener() = std::move(opener);
}

void SetUrlOpener(std::function<bool(const QUrl&)> opener) {
  if (!opener) {
    WebAddressOpener() = nullptr;
    return;
  }
  WebAddressOpener() = [opener = std::move(opener)](const std::string& address) {
    return opener(QUrl(QString::fromStdString(address)));
  };
}

}  // namespace qtx
