/*
 * Sends http and https addresses to the desktop's browser, or to an opener installed in its place,
 * and shows the address in a message box when that fails. Both overloads end in the one taking
 * text, so the scheme check and the message box sit in one place.
 */
#include "services/forms/open_link.h"

#include <QDesktopServices>
#include <QTextBrowser>

#include "services/forms/message_box.h"
#include "services/translated_text.h"

namespace qtx {

namespace {

// Returned by reference so that SetWebAddressOpener can assign to it; while it is empty, the
// desktop's browser is used.
std::function<bool(const std::string&)>& WebAddressOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

// Only web pages: a setting or a page cannot make the program open a file or
// run another scheme's handler.
bool IsWebPage(const QUrl& url) { return url.isValid() && (url.scheme() == "https" || url.scheme() == "http"); }

}  // namespace

bool OpenLink(QWidget* parent, const std::string& address) {
  const QUrl url(QString::fromStdString(address));
  bool opened = false;
  // Another scheme, such as mailto:, reaches neither opener and goes straight to the message box.
  if (IsWebPage(url)) opened = WebAddressOpener() ? WebAddressOpener()(address) : QDesktopServices::openUrl(url);
  if (!opened) {
    ShowSelectableMessage(parent,
                          QString::fromStdString(TranslatedText(
                              "SMsg_LinkError",
                              "No web browser could open this page.\n\n"
                              "Its address, to copy into a browser:\n%s",
                              address)),
                          QMessageBox::Warning);
  }
  return opened;
}

bool OpenLink(QWidget* parent, const QUrl& url) { return OpenLink(parent, url.toString().toStdString()); }

void OpenOutsideLinksWithOpenLink(QTextBrowser& browser) {
  browser.setOpenExternalLinks(false);
  browser.setOpenLinks(false);
  QObject::connect(&browser, &QTextBrowser::anchorClicked, &browser, [&browser](const QUrl& url) {
    // A relative link such as page2.html carries no scheme, so it counts as one of the browser's
    // own pages.
    if (url.isRelative() || url.scheme() == "file" || url.scheme() == "qrc") browser.setSource(url);
    else OpenLink(browser.window(), url);
  });
}

void SetWebAddressOpener(std::function<bool(const std::string& address)> opener) {
  WebAddressOpener() = std::move(opener);
}

}  // namespace qtx
