#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "league/http_exchange.h"

namespace quib::league {

// What the server refuses before any handler sees the request.
enum class HttpRefusal {
  LengthRequired,  // a POST without Content-Length
  TooLarge,        // a declared body over the limit
  Stopping,        // the server is stopping
};

struct HttpServerSettings {
  std::string listen = "127.0.0.1";
  int port = 0;  // 0: one the system picks
  int connections = 4096;
  int connectionsPerAddress = 64;
  // A request's headers and body must have come in within this from the
  // connection's start (or the end of its previous request): a client that
  // trickles them in is dropped.
  std::chrono::seconds requestDeadline{20};
  // A connection that sends nothing, or reads nothing of its answer, for
  // this long is closed.
  std::chrono::seconds idle{10};
  std::size_t largestBody = 1 << 20;
  int eventThreads = 2;  // each with its own epoll
  // Where handlers run, so that a slow database holds no event thread:
  // as many for reads (GET, HEAD) and for the rest.
  int answerThreads = 4;
};

// How one request went, for the log and the metrics: called once its answer
// is made, with the time from its headers' arrival to then.
struct HttpAnswered {
  const HttpRequest& request;
  const HttpResponse& response;
  double milliseconds;
};

struct HttpServerHooks {
  std::function<HttpResponse(HttpRequest&)> answer;   // runs on an answer thread
  std::function<HttpResponse(HttpRefusal)> refusal;   // runs on an event thread: must not block
  std::function<void(const HttpAnswered&)> answered;  // on an answer thread, but for refusals
  std::function<void()> dropped;                      // a client too slow for the deadline
};

// An HTTP/1.1 server for many slow clients (GNU libmicrohttpd, epoll): a
// few event threads hold every connection, a bounded number of them and per
// address, and hand each complete request to the answer threads.
class HttpServer {
 public:
  HttpServer(HttpServerSettings settings, HttpServerHooks hooks);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens and serves; "" or why it cannot.
  std::string start();
  int port() const;
  // The connections open now (for the metrics).
  int openConnections() const;
  // Answers what it has taken, then closes every connection.
  void stop();

  struct Running;

 private:
  std::unique_ptr<Running> running_;
};

// The listen backlog the system allows (net.core.somaxconn).
int systemBacklog();

}  // namespace quib::league
