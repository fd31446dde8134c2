// The library mail against the loopback SMTP server, plain or with STARTTLS.
#include <gtest/gtest.h>

#include "gallery/library_mail.h"
#include "library_mail_server.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::TMailServer;
using test::TMailServerTls;
using test::LibraryMailAttachments;

namespace fs = std::filesystem;

// A ready mail with five attachments in a directory of its own. Port, password and CA file are
// left to each test, since they depend on the server it starts.
struct TLibraryMailCase {
  test::TTempDir Dir;
  TLibraryMail Mail;
  TLibraryAccount Account;
  TLibraryMailCase() {
    const char* names[] = {"Glow@Misc@Ann.ini", "Glow@Misc@Ann.qvxl", "Glow@Misc@Ann.jpg", "icon_Glow@Misc@Ann.jpg",
                           "name.txt"};
    // The filler grows by 100 bytes for each file: the first has none, the last has 400 bytes of
    // value 204, which is outside ASCII.
    for (int i = 0; i < 5; ++i) {
      const fs::path p = Dir / names[i];
      // Binary contents, one with a line that starts with a dot.
      test::WriteBytes(p, std::string(names[i]) + "\n.\r\n" + std::string(size_t(100 * i), char(i * 51)));
      Mail.Attachments.push_back(p);
    }
    Mail.From = "ann@example.org";
    Mail.To = "library@example.org";
    Mail.Subject = LibrarySubject("Glow");
    Mail.Date = LibraryMailDate();
    // The empty line must not be lost, and the single dot would end the mail early if the sender
    // did not double it.
    Mail.Body = {"filter : Glow", "group : Misc", "", ".", "author : Ann"};
    Account.Host = "127.0.0.1";
    Account.Recipient = "library@example.org";
    Account.User = "sender";
  }
};

TEST(LibraryMail, StartTlsRoundTripKeepsTheAttachmentOrder) {
  TLibraryMailCase c;
  TMailServer server(TMailServerTls::Offered, c.Dir.Path);
  c.Account.Port = server.Port;
  c.Account.Password = "secret";
  // The server's certificate is self-signed, so the client can verify it only when given this same
  // file as its CA.
  c.Account.CaFile = server.CertFile.string();
  std::string error;
  EXPECT_TRUE(SendLibraryMail(c.Account, c.Mail, error)) << error;
  server.Finish();
  EXPECT_TRUE(server.Log.TlsDone);
  EXPECT_FALSE(server.Log.AuthBeforeTls);
  EXPECT_NE(server.Log.Auth, "");
  EXPECT_EQ(server.Log.MailFrom.rfind("<ann@example.org>", 0), 0u) << server.Log.MailFrom;
  EXPECT_EQ(server.Log.RcptTo, (std::vector<std::string>{"<library@example.org>"}));
  const std::string& d = server.Log.Data;
  EXPECT_NE(d.find("Subject: [QTX] Filter Submission [Glow]\r\n"), std::string::npos);
  EXPECT_NE(d.find("Reply-To: <ann@example.org>\r\n"), std::string::npos);
  // The server has undone the doubled dot, so the body must read exactly as it was set, with the
  // empty line and the dot in place.
  EXPECT_NE(d.find("\r\nfilter : Glow\r\ngroup : Misc\r\n\r\n.\r\nauthor : Ann\r\n"), std::string::npos);
  const auto parts = LibraryMailAttachments(d);
  ASSERT_EQ(parts.size(), c.Mail.Attachments.size());
  // Names and decoded bytes are compared position by position, which checks the order as well as
  // the content.
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].first, c.Mail.Attachments[i].filename().string());
    EXPECT_EQ(parts[i].second, test::ReadBytes(c.Mail.Attachments[i])) << parts[i].first;
  }
}

// One server never offers STARTTLS, the other offers and refuses it. With a password set, both
// must end the sending before AUTH and before MAIL FROM, with a reason in error.
TEST(LibraryMail, PasswordNeverGoesWithoutStartTls) {
  for (TMailServerTls tls : {TMailServerTls::None, TMailServerTls::Refused}) {
    TLibraryMailCase c;
    TMailServer server(tls, c.Dir.Path);
    c.Account.Port = server.Port;
    c.Account.Password = "secret";
    std::string error;
    EXPECT_FALSE(SendLibraryMail(c.Account, c.Mail, error));
    EXPECT_FALSE(error.empty());
    server.Finish();
    EXPECT_EQ(server.Log.Auth, "");
    EXPECT_EQ(server.Log.MailFrom, "");
    EXPECT_EQ(server.Log.Data, "");
  }
}

// Without user and password a plain connection is allowed. Line breaks are put into the subject
// and the sender, where they would start a header or a command of their own if they were passed
// on.
TEST(LibraryMail, PlainWithoutPasswordAndNoInjectedHeaders) {
  TLibraryMailCase c;
  TMailServer server(TMailServerTls::None, c.Dir.Path);
  c.Account.Port = server.Port;
  c.Account.User.clear();
  c.Mail.Subject = LibrarySubject("Glow\r\nBcc: all@example.org");
  c.Mail.From = "ann@example.org>\r\nRCPT TO:<x@example.org";
  std::string error;
  EXPECT_TRUE(SendLibraryMail(c.Account, c.Mail, error)) << error;
  server.Finish();
  EXPECT_FALSE(server.Log.TlsDone);
  // Only the real recipient: the RCPT TO inside the sender's address did not become a command.
  EXPECT_EQ(server.Log.RcptTo.size(), 1u);
  EXPECT_EQ(server.Log.Data.find("\r\nBcc:"), std::string::npos);
  // The CR LF is taken out and the rest joined, so the text stays part of the subject.
  EXPECT_NE(server.Log.Data.find("Subject: [QTX] Filter Submission [GlowBcc: all@example.org]"), std::string::npos);
}

// An attachment longer than a mail may carry is refused before it is read,
// with the reason, and nothing is sent; one at the bound goes.
TEST(LibraryMail, AnAttachmentPastItsBoundIsRefusedBeforeItIsRead) {
  TLibraryMailCase c;
  const fs::path big = c.Mail.Attachments[2];
  // One byte over 16 MiB; the message rounds the size up, which is why it speaks of 17 MiB.
  fs::resize_file(big, kMaxMailAttachmentBytes + 1);  // sparse: nothing to write
  try {
    ComposeLibraryMail(c.Mail, "b");
    // Reached only when no exception was thrown.
    ADD_FAILURE() << "composed";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read \"" + big.string() +
                                         "\": the file holds 17 MiB, more than the 16 MiB a mail attachment may hold");
  }
  // The message is made before any connection.
  std::string error;
  // No server runs here, and the error still names the attachment and not the connection.
  EXPECT_FALSE(SendLibraryMail(c.Account, c.Mail, error));
  EXPECT_NE(error.find("a mail attachment may hold"), std::string::npos) << error;
  fs::resize_file(big, kMaxMailAttachmentBytes);
  // The composed mail is longer than the file alone, since base64 turns three bytes into four
  // characters and the headers are added.
  EXPECT_GT(ComposeLibraryMail(c.Mail, "b").size(), kMaxMailAttachmentBytes);
}

TEST(LibraryMail, NothingSetNothingSent) {
  TLibraryMailCase c;
  // An empty host alone is enough for a refusal, so no server is needed.
  c.Account.Host.clear();
  std::string error;
  EXPECT_FALSE(SendLibraryMail(c.Account, c.Mail, error));
  TMemIniFile ini;
  ini.SetText("[Library]\nSmtpHost=mail.example.org\nSmtpPort=2525\nRecipient=lib@example.org\n");
  const TLibraryAccount a = ReadLibraryAccount(ini);
  EXPECT_EQ(a.Host, "mail.example.org");
  EXPECT_EQ(a.Port, 2525);
  EXPECT_EQ(a.Password, "");
  // An empty ini gives port 587, the usual one for mail submission.
  EXPECT_EQ(ReadLibraryAccount(TMemIniFile()).Port, 587);
}

}  // namespace
}  // namespace qtx
