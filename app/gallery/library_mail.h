// The filter library's mail: one message with a text part and the
// submission's files as attachments, sent through SMTP (libcurl).
//
// The account (server, port, user name, password, recipient) is a setting
// of the settings file, section "Library"; nothing secret is in the
// program. With a password the connection must be secured with STARTTLS:
// a server that does not offer it, or refuses it, gets nothing, not even
// the password. Header fields built from typed text lose their line breaks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ini/ini_file.h"

namespace qtx {
class IProgress;
}

namespace qtx {

struct TLibraryAccount {
  std::string Host;       // the library's mail server
  int Port = 587;
  std::string User, Password;
  std::string Recipient;  // the library's submission address
  std::string CaFile;     // certificates to trust besides the system's (empty: the system's only)
};
// Section "Library": SmtpHost, SmtpPort, SmtpUser, SmtpPassword, Recipient, CaFile.
TLibraryAccount ReadLibraryAccount(const TMemIniFile& settings);
// A mail server and a recipient are set: a mail can be tried at all.
bool LibraryAccountSet(const TLibraryAccount& account);

struct TLibraryMail {
  std::string From;       // sender and reply-to: the address typed
  std::string To;
  std::string Subject;
  std::string Date;       // RFC 5322 date text
  std::vector<std::string> Body;
  std::vector<std::filesystem::path> Attachments;
};

// "[QTX] Filter Submission [" + the filter name as typed + "]".
std::string LibrarySubject(const std::string& filterName);
// Today's date at 00:00 local time, as a mail header's date.
std::string LibraryMailDate();
// The whole message text (headers, a multipart body with the text part and
// each attachment in base64, in order), lines ending in CR LF. Throws
// EFileError when an attachment cannot be read.
std::string ComposeLibraryMail(const TLibraryMail& mail, const std::string& boundary);
// Sends the mail. False, with the reason in `error`, on any failure
// (no server set, no connection, STARTTLS missing or refused with a
// password, a refused login, any SMTP error). The progress bar, when given,
// steps while the exchange runs and completes at its end.
bool SendLibraryMail(const TLibraryAccount& account, const TLibraryMail& mail, std::string& error,
                     IProgress* progress = nullptr);

}  // namespace qtx
