// The one way the program hands a link to the desktop: a web page (http or
// https) opens in the desktop's browser. When it cannot be opened (no browser
// can be started, or the address is no web page), a message box names the
// address, so that the user can copy it into a browser.
#pragma once

#include <QUrl>
#include <functional>
#include <string>

class QTextBrowser;
class QWidget;

namespace qtx {

// Opens the page; false (after the message box) when it could not be opened.
// The box belongs to `parent` (the active window when there is none).
bool OpenLink(QWidget* parent, const std::string& address);
bool OpenLink(QWidget* parent, const QUrl& url);

// A page browser of the program (help pages, terms) follows its links to
// its own pages itself and hands every other link to OpenLink.
void OpenOutsideLinksWithOpenLink(QTextBrowser& browser);

// Replaces the desktop's browser (tests): the opener answers whether the page
// opened. An empty one restores the desktop's.
void SetWebAddressOpener(std::function<bool(const std::string& address)> opener);

}  // namespace qtx
