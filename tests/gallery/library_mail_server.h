// A small SMTP server on the loopback address for the library mail tests:
// plain, or offering STARTTLS on a certificate it makes, or refusing it. One
// connection, one mail; it records what it saw.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <filesystem>
#include <string>
#include <vector>

namespace qtx::test {

namespace fs = std::filesystem;

// None does not announce STARTTLS and makes no certificate. Refused does announce it, but answers
// the command with 454 and carries on in plain text.
enum class TMailServerTls { None, Offered, Refused };

// What the server saw.
struct TMailServerLog {
  // Set only after the handshake has succeeded, not when STARTTLS is received.
  bool TlsDone = false;
  // Once an AUTH line has come in without TLS this stays true, whatever follows.
  bool AuthBeforeTls = false;
  std::string Auth;  // the AUTH line(s)
  std::string MailFrom;
  std::vector<std::string> RcptTo;
  // The message as the client meant it: doubled leading dots are undone, the closing dot is left
  // out and each line ends in CR LF.
  std::string Data;
};

// One connection, one mail. Runs on its own thread; every wait is bounded.
class TMailServer {
 public:
  // Port 0 lets the system choose a free port, which getsockname then reads back. The socket
  // already listens when the constructor returns, so a client may connect before the thread has
  // come to accept.
  explicit TMailServer(TMailServerTls tls, const fs::path& folder) : FTls(tls) {
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FListen, 1);
    socklen_t n = sizeof a;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &n);
    Port = ntohs(a.sin_port);
    if (tls != TMailServerTls::None) MakeCertificate(folder);
    // Started last, because Serve uses the socket and the TLS context made above.
    FThread = std::thread([this] { Serve(); });
  }
  // Waits until the connection has ended; the log is complete then.
  void Finish() {
    if (FThread.joinable()) FThread.join();
  }
  // The thread must have ended before the socket and the context it uses are released. If no
  // client ever came, this takes up to the 20 seconds of Wait.
  ~TMailServer() {
    Finish();
    ::close(FListen);
    if (FCtx) SSL_CTX_free(FCtx);
  }
  int Port = 0;
  fs::path CertFile;
  TMailServerLog Log;

 private:
  // Makes a self-signed certificate that is also a CA, so a client can be given the very same file
  // as its trusted root. Only the certificate is written to the folder; the key stays in memory.
  void MakeCertificate(const fs::path& folder) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The number counts from zero, so 2 means X.509 version 3, which the extensions below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour before now to an hour after it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The client connects to an address and not to a name, so the certificate must list it as an
    // IP alternative name for the host check to pass.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      // The certificate takes its own copy, so the extension is freed right after.
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    CertFile = folder / "server.pem";
    FILE* f = std::fopen(CertFile.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    FCtx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(FCtx, cert);
    SSL_CTX_use_PrivateKey(FCtx, key);
    // The context holds its own references to the certificate and the key, so these two can go.
    X509_free(cert);
    EVP_PKEY_free(key);
  }

  // False after 20 seconds without data and also on an error, so a client that falls silent cannot
  // hang the test.
  bool Wait(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 20000) == 1;
  }

  // In plain text, MSG_NOSIGNAL turns a connection closed by the client into an error instead of a
  // signal that would end the test program.
  void Send(const std::string& s) {
    if (FSsl)
      SSL_write(FSsl, s.data(), int(s.size()));
    else
      ::send(FConn, s.data(), s.size(), MSG_NOSIGNAL);
  }

  // One line without its CR LF; false at the end of the connection.
  bool Line(std::string& line) {
    // One read may bring several lines or only part of one. What follows the first CR LF stays in
    // FBuffer for the next call.
    for (;;) {
      const size_t e = FBuffer.find("\r\n");
      if (e != std::string::npos) {
        line = FBuffer.substr(0, e);
        FBuffer.erase(0, e + 2);
        return true;
      }
      // OpenSSL may already hold decrypted bytes that poll cannot see on the socket; waiting in
      // that case would run into the time limit, so SSL_pending is asked first.
      char b[4096];
      if (!FSsl || SSL_pending(FSsl) == 0)
        if (!Wait(FConn)) return false;
      const int n = FSsl ? SSL_read(FSsl, b, sizeof b) : int(::recv(FConn, b, sizeof b, 0));
      if (n <= 0) return false;
      FBuffer.append(b, size_t(n));
    }
  }

  void Serve() {
    if (!Wait(FListen)) return;
    FConn = ::accept(FListen, nullptr, nullptr);
    Send("220 loopback ESMTP\r\n");
    std::string line;
    while (Line(line)) {
      const std::string verb = line.substr(0, 4);
      if (verb == "EHLO" || verb == "HELO") {
        std::string r = "250-loopback\r\n";
        // Inside TLS the offer is dropped, as a session cannot be started twice.
        if (FTls != TMailServerTls::None && !FSsl) r += "250-STARTTLS\r\n";
        r += "250-AUTH PLAIN LOGIN\r\n250 SIZE 10000000\r\n";
        Send(r);
      } else if (line == "STARTTLS") {
        if (FTls == TMailServerTls::Refused) {
          Send("454 TLS not available now\r\n");
          continue;
        }
        Send("220 go ahead\r\n");
        FSsl = SSL_new(FCtx);
        SSL_set_fd(FSsl, FConn);
        if (SSL_accept(FSsl) != 1) break;
        Log.TlsDone = true;
        // Plain text that arrived before the handshake is dropped, so it is not taken for commands
        // sent under TLS.
        FBuffer.clear();
      } else if (verb == "AUTH") {
        Log.AuthBeforeTls = Log.AuthBeforeTls || !FSsl;
        Log.Auth += line + "\n";
        // A bare AUTH PLAIN sends its credentials on the next line; with the credentials on the
        // same line the server goes straight to 235. Any credentials are accepted.
        if (line == "AUTH PLAIN") {
          Send("334 \r\n");
          if (!Line(line)) break;
          Log.Auth += line + "\n";
        } else if (line.rfind("AUTH LOGIN", 0) == 0) {
          Send("334 VXNlcm5hbWU6\r\n");
          if (!Line(line)) break;
          Log.Auth += line + "\n";
          Send("334 UGFzc3dvcmQ6\r\n");
          if (!Line(line)) break;
          Log.Auth += line + "\n";
        }
        Send("235 accepted\r\n");
      } else if (line.rfind("MAIL FROM:", 0) == 0) {
        Log.MailFrom = line.substr(10);
        Send("250 ok\r\n");
      } else if (line.rfind("RCPT TO:", 0) == 0) {
        Log.RcptTo.push_back(line.substr(8));
        Send("250 ok\r\n");
      } else if (line == "DATA") {
        // SMTP doubles a dot at the start of a line, so "..x" is stored as ".x", and only a single
        // dot alone ends the message.
        Send("354 go on\r\n");
        while (Line(line) && line != ".") Log.Data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
        Send("250 queued\r\n");
      } else if (line == "QUIT") {
        Send("221 bye\r\n");
        break;
      } else {
        Send("502 unknown\r\n");
      }
    }
    if (FSsl) {
      SSL_shutdown(FSsl);
      SSL_free(FSsl);
    }
    ::close(FConn);
  }

  TMailServerTls FTls;
  int FListen = -1, FConn = -1;
  SSL_CTX* FCtx = nullptr;
  SSL* FSsl = nullptr;
  std::string FBuffer;
  std::thread FThread;
};

// Collects six bits for each character and gives out a byte once eight are there. Line breaks and
// "=" are skipped. For "QUI=": 16 and 20 make 1044, and 1044 >> 4 is 65, "A"; adding 8 makes
// 66824, and the low byte of 66824 >> 2 is 66, "B".
inline std::string LibraryMailUnbase64(std::string_view s) {
  static const std::string k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    const size_t v = k.find(c);
    if (v == std::string::npos) continue;
    acc = (acc << 6) | uint32_t(v);
    if ((bits += 6) >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// The attachments of a message: file name and decoded bytes, in order.
inline std::vector<std::pair<std::string, std::string>> LibraryMailAttachments(const std::string& data) {
  std::vector<std::pair<std::string, std::string>> parts;
  const std::string marker = "Content-Disposition: attachment; filename=\"";
  for (size_t at = data.find(marker); at != std::string::npos; at = data.find(marker, at + 1)) {
    const size_t nameEnd = data.find('"', at + marker.size());
    // The content starts after the blank line that ends the part's headers and runs to the next
    // boundary. Base64 has no hyphen, so the content cannot be mistaken for one.
    const size_t start = data.find("\r\n\r\n", at) + 4;
    const size_t end = data.find("\r\n--", start);
    parts.emplace_back(data.substr(at + marker.size(), nameEnd - at - marker.size()),
                       LibraryMailUnbase64(data.substr(start, end - start)));
  }
  return parts;
}

}  // namespace qtx::test
