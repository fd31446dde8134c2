/*
 * Resolves a key of section [Web] in two steps: a built-in default from a table, then the value in
 * the settings file, if there is one. The named functions wrap WebAddress, which creates the ini
 * object anew on each call.
 */
#include "shell/web_links.h"

#include <cstring>

#include "ini/ini_file.h"
#include "os/folders.h"

namespace qtx {

namespace {

constexpr const char* kWebSection = "Web";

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
  // Compares the text, not the pointers; an unknown key gets an empty address.
  for (const TWebDefault& d : kDefaults)
    if (std::strcmp(d.Key, key) == 0) return d.Address;
  return "";
}

}  // namespace

QString WebAddress(const char* key) {
  // Set before the try block, so an exception leaves the default in place.
  std::string address = WebDefaultAddress(key);
  try {
    const TMemIniFile ini(DefaultSettingsIniPath());
    const std::string value = ini.ReadString(kWebSection, key, address);
    // A key present but left empty also falls back to the default.
    if (!value.empty()) address = value;
  } catch (const std::exception&) {
    // No settings: the default address.
  }
  return QString::fromStdString(address);
}

std::string MakerWebSiteAddress() {
  std::string site = WebAddress(kWebMakerSiteKey).toStdString();
  // The empty test must come first, because back() on an empty string is undefined.
  if (site.empty() || site.back() != '/') site += '/';
  return site;
}
std::string MakerBlogAddress() { return WebAddress(kWebMakerBlogKey).toStdString(); }
std::string FacebookPageAddress() { return WebAddress(kWebFacebookKey).toStdString(); }
std::string FilterLibraryAddress() { return WebAddress(kWebFilterLibraryKey).toStdString(); }
std::string DownloadListAddress() { return WebAddress(kWebDownloadListKey).toStdString(); }

}  // namespace qtx
