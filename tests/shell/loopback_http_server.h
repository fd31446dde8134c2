// A tiny HTTP server on 127.0.0.1 (a free port the system picks) for the
// download tests: each path answers with a fixed status and body, or stalls
// (reads the request, then sends nothing until the client gives up).
// Connections are served one after the other on the server's own thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qtx::test {

class TLoopbackHttpServer {
 public:
  struct TRoute {
    int Status = 200;
    std::string Body;
    bool Stall = false;
  };

  TLoopbackHttpServer() {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(FListen, 8);
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TLoopbackHttpServer() {
    FStop = true;
    FThread.join();
    ::close(FListen);
  }

  void Route(const std::string& path, TRoute route) {
    std::lock_guard<std::mutex> lock(FMutex);
    FRoutes[path] = std::move(route);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
  }
  int Requests() const { return FRequests; }

 private:
  // Waits up to 50 ms for the socket to be readable.
  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 50) > 0;
  }

  void Serve() {
    while (!FStop) {
      if (!Readable(FListen)) continue;
      const int client = ::accept(FListen, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      ::close(client);
    }
  }

  void Answer(int client) {
    std::string request;
    char buf[1024];
    while (!FStop && request.find("\r\n\r\n") == std::string::npos) {
      if (!Readable(client)) continue;
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, size_t(n));
    }
    ++FRequests;
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    TRoute route{404, "Not Found", false};
    {
      std::lock_guard<std::mutex> lock(FMutex);
      if (auto it = FRoutes.find(path); it != FRoutes.end()) route = it->second;
    }
    if (route.Stall) {
      // Nothing more is sent; the client's time-out ends the connection.
      while (!FStop) {
        if (Readable(client) && ::recv(client, buf, sizeof buf, 0) <= 0) return;
      }
      return;
    }
    const std::string answer = "HTTP/1.1 " + std::to_string(route.Status) + " X\r\nContent-Length: " +
                               std::to_string(route.Body.size()) + "\r\nConnection: close\r\n\r\n" + route.Body;
    ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
  }

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FRequests{0};
  std::mutex FMutex;
  std::map<std::string, TRoute> FRoutes;
  std::thread FThread;
};

}  // namespace qtx::test
