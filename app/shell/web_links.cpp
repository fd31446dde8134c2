#include "shell/web_links.h"

#include <QDesktopServices>
#include <cstring>

#include "ini/ini_file.h"
#include "os/folders.h"

namespace qtx {

namespace {

constexpr const char* kWebSection = "Web";

std::function<bool(const QUrl&)>& WebUrlOpener() {
  static std::function<bool(const QUrl&)> opener;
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
    address = ini.ReadString(kWebSection, key, address);
  } catch (const std::exception&) {
    // No settings: the default address.
  }
  return QString::fromStdString(address);
}

bool OpenWebAddress(const QUrl& url) {
  // Only web pages: a setting cannot make the program open a file or run a scheme handler.
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return false;
  if (WebUrlOpener()) return WebUrlOpener()(url);
  return QDesktopServices::openUrl(url);
}

bool OpenMakerWebSite() { return OpenWebAddress(QUrl(WebAddress(kWebMakerSiteKey))); }
bool OpenMakerBlog() { return OpenWebAddress(QUrl(WebAddress(kWebMakerBlogKey))); }
bool OpenFilterLibrary() { return OpenWebAddress(QUrl(WebAddress(kWebFilterLibraryKey))); }
bool OpenFacebookPage() { return OpenWebAddress(QUrl(WebAddress(kWebFacebookKey))); }

void SetUrlOpener(std::function<bool(const QUrl&)> opener) { WebUrlOpener() = std::move(opener); }

}  // namespace qtx
