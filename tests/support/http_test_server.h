// A tiny HTTP server on 127.0.0.1 for the Windows tests: answers every GET
// with what the test's function gives for its path, and counts the requests.
// Each connection is served on a thread of its own, so a slow answer does not
// hold up the next request.
#pragma once

#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tindrel::testing {

struct THttpAnswer {
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};  // before the answer is sent
};

class THttpTestServer {
 public:
  using TAnswerFor = std::function<THttpAnswer(const std::string& path)>;

  explicit THttpTestServer(TAnswerFor answer_for);
  THttpTestServer(const THttpTestServer&) = delete;
  THttpTestServer& operator=(const THttpTestServer&) = delete;
  // Ends every delay at once, closes every connection and joins.
  ~THttpTestServer();

  std::uint16_t Port() const { return port_; }
  // "127.0.0.1:<port>", as a host setting names it.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The paths of the requests received so far, in arrival order.
  std::vector<std::string> Paths() const;

 private:
  void Accept();
  void Serve(SOCKET client);

  TAnswerFor answer_for_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;  // ends the delays at a stop
  std::vector<std::string> paths_;
  std::vector<SOCKET> clients_;
  std::vector<std::thread> servers_;
  bool stopping_ = false;

  std::thread acceptor_;  // last: starts once everything above exists
};

}  // namespace tindrel::testing
