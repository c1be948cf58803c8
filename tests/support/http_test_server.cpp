/*
 * Accepts loopback connections on one thread and serves each on another, which reads the request
 * head, records its path, asks the test's function for an answer, waits out the delay and replies.
 * One mutex guards the paths, the client sockets, the server threads and the stop flag. Stopping
 * depends on its order: flag and socket shutdown, wake the delays, end the acceptor, and only then
 * join the servers.
 */
#include "http_test_server.h"

#include <ws2tcpip.h>

#include <stdexcept>

namespace tindrel::testing {
namespace {

// Winsock for the life of the process.
void StartWinsock() {
  // A static local is initialised once even when threads race. If startup throws, the next call
  // tries again.
  static const bool started = [] {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    return true;
  }();
  (void)started;
}

std::string ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

THttpTestServer::THttpTestServer(TAnswerFor answer_for) : answer_for_(std::move(answer_for)) {
  StartWinsock();
  listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener_ == INVALID_SOCKET) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // With port 0 the system chooses, so getsockname has to read the real port back after the bind.
  address.sin_port = 0;  // any free port
  int length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, SOMAXCONN) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(listener_);
    throw std::runtime_error("bind, listen or getsockname failed");
  }
  port_ = ntohs(address.sin_port);
  // Started last, when the listener and port are set.
  acceptor_ = std::thread([this] { Accept(); });
}

THttpTestServer::~THttpTestServer() {
  std::vector<std::thread> servers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Unblocks a pending recv or send. The sockets are only shut down here, because Serve closes
    // them itself.
    for (SOCKET client : clients_) ::shutdown(client, SD_BOTH);
  }
  changed_.notify_all();
  ::closesocket(listener_);  // ends the accept
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // With the acceptor gone the list can no longer grow. It is moved out so the joins run without
    // the mutex, which each Serve needs to finish.
    servers.swap(servers_);
  }
  for (std::thread& server : servers) server.join();
}

std::vector<std::string> THttpTestServer::Paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

void THttpTestServer::Accept() {
  for (;;) {
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;  // closed: stopping
    std::lock_guard lock(mutex_);
    // Checked under the same lock that sets it, so a client is either listed in time for the
    // shutdown or turned away here.
    if (stopping_) {
      ::closesocket(client);
      return;
    }
    clients_.push_back(client);
    servers_.emplace_back([this, client] { Serve(client); });
  }
}

void THttpTestServer::Serve(SOCKET client) {
  std::string request;
  char buffer[4096];
  // Searches everything received so far, since the blank line may be split between two reads.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const int got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  // "GET /path HTTP/1.1"
  const std::size_t start = request.find(' ');
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path has 6 - 3 - 1 = 2 characters.
  const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  if (end != std::string::npos) {
    const std::string path = request.substr(start + 1, end - start - 1);
    {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
    }
    // Called without the lock: it may use Paths(), and it can run on several threads at once.
    const THttpAnswer answer = answer_for_(path);
    bool stopped = false;
    if (answer.delay.count() > 0) {
      std::unique_lock lock(mutex_);
      stopped = changed_.wait_for(lock, answer.delay, [this] { return stopping_; });
    }
    if (!stopped) {
      const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonOf(answer.status) +
                                "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                                std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
      std::size_t sent = 0;
      while (sent < reply.size()) {
        // One send may take only part of the reply, so the loop goes on from what was sent.
        const int put = ::send(client, reply.data() + sent, static_cast<int>(reply.size() - sent), 0);
        if (put <= 0) break;
        sent += static_cast<std::size_t>(put);
      }
    }
  }
  ::shutdown(client, SD_SEND);
  // Unlisting and closing under one lock keeps the destructor from shutting down a handle that was
  // already closed and perhaps reused.
  std::lock_guard lock(mutex_);
  std::erase(clients_, client);
  ::closesocket(client);
}

}  // namespace tindrel::testing
