/*
 * Builds a filter submission as one MIME message held in memory and hands it to an SMTP server
 * through libcurl. SendLibraryMail checks the account, has ComposeLibraryMail clean the typed text
 * and encode the attachments, then lets curl pull the finished text through ReadUpload. Composing
 * comes before any network work, so an attachment that cannot be read ends the attempt without a
 * connection. Failures handled here come back as false with a text in `error`. The result of
 * curl's global start-up is kept between calls.
 */
#include "gallery/library_mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

#include "progress/progress.h"

namespace qtx {

namespace fs = std::filesystem;

TLibraryAccount ReadLibraryAccount(const TMemIniFile& ini) {
  TLibraryAccount a;
  a.Host = ini.ReadString("Library", "SmtpHost", "");
  a.Port = ini.ReadInteger("Library", "SmtpPort", 587);
  a.User = ini.ReadString("Library", "SmtpUser", "");
  a.Password = ini.ReadString("Library", "SmtpPassword", "");
  a.Recipient = ini.ReadString("Library", "Recipient", "");
  a.CaFile = ini.ReadString("Library", "CaFile", "");
  return a;
}

namespace {

// Typed text in a header field or an SMTP command: no line breaks, and
// addresses without the brackets that end them.
std::string HeaderText(std::string_view s) {
  std::string r;
  for (char ch : s)
    if (ch != '\r' && ch != '\n' && ch != '\0') r += ch;
  return r;
}

// Blanks are dropped inside the address as well as at its ends, so " a b@c " becomes "ab@c". The
// result can be empty, which LibraryAccountSet relies on to refuse a recipient made of blanks or
// brackets only.
std::string Address(std::string_view s) {
  std::string r = HeaderText(s);
  std::erase_if(r, [](char ch) { return ch == '<' || ch == '>' || ch == ' ' || ch == '\t'; });
  return r;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// Takes three bytes at a time as a 24-bit number and writes it as four 6-bit digits; bytes missing
// at the end count as zero and show as "=". "Ma" gives 0x4D6100, digits 19, 22, 4 and one pad:
// "TWE=". With `lines` the text is broken for a message body, without it the result is one
// unbroken run for a header.
std::string Base64(std::string_view data, bool lines) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t col = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
    // otherwise spread its sign over the higher bits.
    const uint32_t n = uint32_t(uint8_t(data[i])) << 16 | (i + 1 < data.size() ? uint32_t(uint8_t(data[i + 1])) << 8 : 0) |
                       (i + 2 < data.size() ? uint32_t(uint8_t(data[i + 2])) : 0);
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += i + 1 < data.size() ? k[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? k[n & 63] : '=';
    // 76 characters is the longest base64 line MIME allows, which is 19 groups or 57 input bytes.
    if (lines && (col += 4) >= 76) {
      out += "\r\n";
      col = 0;
    }
  }
  // Only a line still open is closed here, so 57 bytes of input give one line and no blank line
  // after it.
  if (lines && col) out += "\r\n";
  return out;
}

// A header word: plain when ASCII, else an encoded word.
std::string HeaderWord(std::string_view s) {
  // The line breaks go before the encoding is chosen, so both forms are built from the same
  // cleaned text. "é" (C3 A9) becomes "=?UTF-8?B?w6k=?=".
  const std::string t = HeaderText(s);
  return IsAscii(t) ? t : "=?UTF-8?B?" + Base64(t, false) + "?=";
}

std::string FileNameParam(const fs::path& file) {
  const std::u8string u8 = file.filename().u8string();
  std::string name(u8.begin(), u8.end());
  // Quotes and backslashes have a meaning inside a quoted parameter and would end or change it, so
  // they are dropped rather than escaped.
  std::erase(name, '"');
  std::erase(name, '\\');
  return "\"" + HeaderWord(name) + "\"";
}

// Read position in the composed message. Data is only a view, so the string behind it must outlive
// the transfer.
struct TUpload {
  std::string_view Data;
  size_t At = 0;
};

// Curl's read callback: copies as much as fits and moves At forward. At never passes the size, so
// the subtraction cannot wrap, and at the end it returns 0, which tells curl that the upload is
// complete.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<TUpload*>(user);
  const size_t n = std::min(size * count, up->Data.size() - up->At);
  std::memcpy(buffer, up->Data.data() + up->At, n);
  up->At += n;
  return n;
}

// Steps the bar as the exchange goes on; never stops it.
int MailProgressStep(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  static_cast<IProgress*>(user)->StepIt();
  return 0;
}

}  // namespace

std::string LibrarySubject(const std::string& filterName) { return "[QTX] Filter Submission [" + filterName + "]"; }

std::string LibraryMailDate() {
  // The names are spelled out because a mail date needs the English ones, while strftime would
  // follow the program's locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  t.tm_hour = t.tm_min = t.tm_sec = 0;
  // Leaves it to mktime to find out whether summer time holds at midnight. On a day when the clock
  // changes, the offset at 00:00 can differ from the present one, so the time is converted back
  // below before the zone is read.
  t.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&t);
  localtime_r(&midnight, &t);
  char zone[8] = "+0000";
  std::strftime(zone, sizeof zone, "%z", &t);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d 00:00:00 %s", days[t.tm_wday], t.tm_mday, months[t.tm_mon],
                t.tm_year + 1900, zone);
  return text;
}

// The boundary is used as given, so the caller must choose one that no line of the text part can
// match. The headers are cleaned here, which lets callers pass typed text in `mail` unchanged.
std::string ComposeLibraryMail(const TLibraryMail& mail, const std::string& boundary) {
  std::string body;
  // Each entry stays one line: a break inside it is removed, so "a\nb" is sent as "ab".
  for (const std::string& line : mail.Body) body += HeaderText(line) + "\r\n";
  // One character outside ASCII anywhere switches the whole text part to UTF-8 in base64, since
  // 7bit can carry only ASCII.
  const bool ascii = IsAscii(body);
  std::string m;
  m += "From: <" + Address(mail.From) + ">\r\n";
  m += "Reply-To: <" + Address(mail.From) + ">\r\n";
  m += "To: <" + Address(mail.To) + ">\r\n";
  m += "Date: " + HeaderText(mail.Date) + "\r\n";
  m += "Subject: " + HeaderWord(mail.Subject) + "\r\n";
  m += "X-Priority: 3\r\n";
  m += "MIME-Version: 1.0\r\n";
  // The empty line after this field ends the headers; anything added below it would be body text.
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  m += "This is a multi-part message in MIME format\r\n\r\n";
  m += "--" + boundary + "\r\n";
  if (ascii) {
    m += "Content-Type: text/plain; charset=\"us-ascii\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + body;
  } else {
    m += "Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(body, true);
  }
  for (const fs::path& file : mail.Attachments) {
    // Each file is read whole, and its encoded copy is about a third larger, so the message takes
    // memory in step with its attachments.
    const std::string data = ReadFileBytes(file);
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream; name=" + FileNameParam(file) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=" + FileNameParam(file) + "\r\n\r\n";
    m += Base64(data, true);
  }
  // The two closing dashes mark the end of the last part; without them the message looks cut off
  // to a mail reader.
  m += "--" + boundary + "--\r\n";
  return m;
}

// The recipient is tested after cleaning, in the form the SMTP command will carry.
bool LibraryAccountSet(const TLibraryAccount& account) {
  return !account.Host.empty() && !Address(account.Recipient).empty();
}

bool SendLibraryMail(const TLibraryAccount& account, const TLibraryMail& mail, std::string& error,
                     IProgress* progress) {
  if (!LibraryAccountSet(account)) {
    error = "no mail server or recipient is set (settings section \"Library\")";
    return false;
  }
  std::string text;
  try {
    std::random_device seed;
    // The random numbers make a clash with typed text unlikely, and the underscores cannot occur
    // in base64, so an encoded part never contains the boundary.
    text = ComposeLibraryMail(mail, "=_qtx_" + std::to_string(seed()) + "_" + std::to_string(seed()));
  } catch (const EFileError& e) {
    error = e.what();
    return false;
  }
  // Runs once per process, at the first send that gets this far. A failure is remembered as well,
  // so later calls report it again without another try.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) {
    error = curl_easy_strerror(initialised);
    return false;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "the mail library cannot start";
    return false;
  }
  const std::string url = "smtp://" + HeaderText(account.Host) + ":" + std::to_string(account.Port);
  const std::string from = "<" + Address(mail.From) + ">";
  // The envelope's recipient comes from the account, while the To header comes from mail.To; the
  // server delivers by the envelope.
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + Address(account.Recipient) + ">").c_str());
  // Curl keeps only pointers to `upload`, `reason` and the recipient list, so all three must stay
  // alive until the transfer is over.
  TUpload upload{text, 0};
  char reason[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
  // Keeps curl from using signals for its timeouts, which matters when the program has several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // Limits the whole exchange, connection included, to 300 seconds, so a large attachment on a
  // slow line can run into it.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(text.size()));
  if (!account.CaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, account.CaFile.c_str());
  if (!account.Password.empty()) {
    // A password never travels in the clear: STARTTLS or nothing.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.Password.c_str());
  } else {
    // Without a password an unencrypted exchange is accepted when the server offers no STARTTLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!account.User.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, account.User.c_str());
  }
  if (progress) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, MailProgressStep);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progress);
    // Curl calls the progress function only when this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode rc = curl_easy_perform(curl);
  // The bar is completed after a failed exchange too, but not on the early returns above, where it
  // has not been stepped.
  if (progress) progress->Complete();
  // Curl's own buffer usually says more than the general text for the code, but it can be empty,
  // and then the general text is used.
  if (rc != CURLE_OK) error = reason[0] ? reason : curl_easy_strerror(rc);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK;
}

}  // namespace qtx
