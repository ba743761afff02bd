#include "league/http_server.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>

namespace quib::league {

namespace {

using Clock = std::chrono::steady_clock;

// One request from its headers to its answer.
struct Exchange {
  HttpRequest request;
  HttpResponse response;
  Clock::time_point began = Clock::now();
  bool handedOver = false;
  std::atomic<bool> ready{false};
};

// A connection as the deadline sees it: while `receiving`, its request must
// have come in by `deadline`.
struct Tracked {
  int fd = -1;
  Clock::time_point deadline;
  bool receiving = true;
  bool dropped = false;
  bool linger = false;  // refused before its body: read what it still sends after the answer
};

// A refused client that may still be sending the body it declared: its
// socket is read and what comes is thrown away for a little while after
// the answer, so that closing it does not reset the connection before the
// client has read why.
struct Lingering {
  int fd = -1;
  Clock::time_point until;
};
constexpr std::size_t kMostLingering = 256;
constexpr auto kLingerTime = std::chrono::seconds(2);

// The threads the handlers run on; a job handed over once it stops is refused.
class AnswerPool {
 public:
  explicit AnswerPool(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
  }
  ~AnswerPool() { stop(); }
  AnswerPool(const AnswerPool&) = delete;
  AnswerPool& operator=(const AnswerPool&) = delete;

  bool push(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return false;
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
  }
  // Every job taken is done before the threads end.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  void serve() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

std::string numericAddress(const sockaddr* address) {
  if (address == nullptr) return "";
  const socklen_t length = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  char host[NI_MAXHOST];
  if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return "";
  return host;
}

MHD_Result collect(void* into, MHD_ValueKind, const char* key, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(into)->emplace_back(key, value ? value : "");
  return MHD_YES;
}

bool needsLength(const std::string& method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

}  // namespace

int systemBacklog() {
  int backlog = 0;
  std::ifstream("/proc/sys/net/core/somaxconn") >> backlog;
  return backlog > 0 ? backlog : SOMAXCONN;
}

struct HttpServer::Running {
  Running(HttpServerSettings s, HttpServerHooks h)
      : settings(std::move(s)), hooks(std::move(h)), reads(settings.answerThreads), writes(settings.answerThreads) {}

  HttpServerSettings settings;
  HttpServerHooks hooks;
  // Reads have threads of their own, so that writes waiting for the
  // database's lock never hold a board read back.
  AnswerPool reads;
  AnswerPool writes;
  MHD_Daemon* daemon = nullptr;
  int port = 0;

  mutable std::mutex trackedMutex;
  std::unordered_map<MHD_Connection*, Tracked> tracked;
  std::vector<Lingering> lingering;
  std::mutex sweepMutex;
  std::condition_variable sweepWake;
  bool sweepStopping = false;
  std::thread sweeper;

  MHD_Result send(MHD_Connection* connection, Exchange& x) {
    const HttpResponse& r = x.response;
    MHD_Response* out =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (out == nullptr) return MHD_NO;
    for (const auto& [name, value] : r.headers) MHD_add_response_header(out, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), out);
    MHD_destroy_response(out);
    return queued;
  }

  void tell(const Exchange& x) {
    if (hooks.answered) {
      hooks.answered(
          {x.request, x.response, std::chrono::duration<double, std::milli>(Clock::now() - x.began).count()});
    }
  }

  MHD_Result refuse(MHD_Connection* connection, Exchange& x, HttpRefusal why) {
    x.response = hooks.refusal(why);
    tell(x);
    {
      const std::lock_guard lock(trackedMutex);
      const auto found = tracked.find(connection);
      if (found != tracked.end()) found->second.linger = true;
    }
    return send(connection, x);
  }

  // The request is in: its deadline no longer applies while it is answered.
  void received(MHD_Connection* connection) {
    const std::lock_guard lock(trackedMutex);
    const auto found = tracked.find(connection);
    if (found != tracked.end()) found->second.receiving = false;
  }

  MHD_Result onRequest(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                       std::size_t* uploadSize, void** context) {
    auto* x = static_cast<Exchange*>(*context);
    if (x == nullptr) {
      x = new Exchange;
      *context = x;
      x->request.method = method;
      x->request.path = url;
      MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &x->request.headers);
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &x->request.query);
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      x->request.remoteAddress = numericAddress(info ? info->client_addr : nullptr);
      // Refused on the headers alone, before the body is waited for.
      if (needsLength(x->request.method)) {
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (length == nullptr) return refuse(connection, *x, HttpRefusal::LengthRequired);
        // libmicrohttpd has already refused a length that is not a number.
        if (std::strtoull(length, nullptr, 10) > settings.largestBody) {
          return refuse(connection, *x, HttpRefusal::TooLarge);
        }
      }
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      if (x->request.body.size() + *uploadSize > settings.largestBody) {
        return refuse(connection, *x, HttpRefusal::TooLarge);
      }
      x->request.body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (x->ready) return send(connection, *x);
    if (x->handedOver) return MHD_YES;
    x->handedOver = true;
    received(connection);
    MHD_suspend_connection(connection);
    // The log is written here too, off the event threads.
    const bool reading = x->request.method == "GET" || x->request.method == "HEAD";
    const bool taken = (reading ? reads : writes).push([this, x, connection] {
      x->response = hooks.answer(x->request);
      tell(*x);
      x->ready = true;
      MHD_resume_connection(connection);
    });
    if (!taken) {
      x->response = hooks.refusal(HttpRefusal::Stopping);
      tell(*x);
      x->ready = true;
      MHD_resume_connection(connection);
    }
    return MHD_YES;
  }

  void onCompleted(MHD_Connection* connection, void** context) {
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
    // A connection kept alive has the deadline again for its next request.
    const std::lock_guard lock(trackedMutex);
    const auto found = tracked.find(connection);
    if (found != tracked.end()) {
      found->second.receiving = true;
      found->second.deadline = Clock::now() + settings.requestDeadline;
    }
  }

  void onConnection(MHD_Connection* connection, MHD_ConnectionNotificationCode what) {
    const std::lock_guard lock(trackedMutex);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info != nullptr) tracked[connection] = {info->connect_fd, Clock::now() + settings.requestDeadline};
    } else {
      // Called before libmicrohttpd closes the socket: the sweep below never
      // touches a descriptor that another connection may have been given.
      const auto found = tracked.find(connection);
      if (found == tracked.end()) return;
      if (found->second.linger && lingering.size() < kMostLingering) {
        const int fd = fcntl(found->second.fd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) lingering.push_back({fd, Clock::now() + kLingerTime});
      }
      tracked.erase(found);
    }
  }

  // Reads and throws away what each refused client still sends, until it
  // closes its side or its time is up. Called with trackedMutex held.
  void drainLingering() {
    std::vector<pollfd> polled;
    for (const Lingering& l : lingering) polled.push_back({l.fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), 0) < 0) return;
    const Clock::time_point now = Clock::now();
    std::vector<Lingering> still;
    for (std::size_t i = 0; i < lingering.size(); ++i) {
      bool done = now >= lingering[i].until;
      if (polled[i].revents != 0) {
        char sink[65536];
        ssize_t n = 0;
        while ((n = ::recv(lingering[i].fd, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) done = true;
      }
      if (done) {
        ::close(lingering[i].fd);
      } else {
        still.push_back(lingering[i]);
      }
    }
    lingering.swap(still);
  }

  // Drops each connection whose request has not come in by its deadline:
  // shutting its socket down makes libmicrohttpd's next read end it.
  void sweep() {
    std::unique_lock wait(sweepMutex);
    while (!sweepStopping) {
      sweepWake.wait_for(wait, std::chrono::milliseconds(lingering.empty() ? 100 : 10));
      int dropped = 0;
      {
        const std::lock_guard lock(trackedMutex);
        drainLingering();
        const Clock::time_point now = Clock::now();
        for (auto& [connection, t] : tracked) {
          if (!t.receiving || t.dropped || now < t.deadline) continue;
          t.dropped = true;
          ::shutdown(t.fd, SHUT_RDWR);
          ++dropped;
        }
      }
      for (; dropped > 0 && hooks.dropped; --dropped) hooks.dropped();
    }
  }
};

namespace {

MHD_Result onRequest(void* server, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char* upload, std::size_t* uploadSize, void** context) {
  return static_cast<HttpServer::Running*>(server)->onRequest(connection, url, method, upload, uploadSize, context);
}

void onCompleted(void* server, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
  static_cast<HttpServer::Running*>(server)->onCompleted(connection, context);
}

void onConnection(void* server, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode what) {
  static_cast<HttpServer::Running*>(server)->onConnection(connection, what);
}

// A listening socket at the address and port given, with the system's backlog.
int listenAt(const std::string& address, int port, std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found); error != 0) {
    problem = "cannot listen on " + address + ": " + gai_strerror(error);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, systemBacklog()) != 0) {
      problem = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

int boundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// Each connection is a descriptor: the open-file limit is raised as far as
// the system lets a process raise it.
bool enoughDescriptors(int connections) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
  const rlim_t needed = static_cast<rlim_t>(connections) + 256;
  if (files.rlim_cur >= needed) return true;
  files.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
  return setrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= needed;
}

}  // namespace

HttpServer::HttpServer(HttpServerSettings settings, HttpServerHooks hooks)
    : running_(std::make_unique<Running>(std::move(settings), std::move(hooks))) {}

HttpServer::~HttpServer() { stop(); }

std::string HttpServer::start() {
  Running& r = *running_;
  if (!enoughDescriptors(r.settings.connections)) {
    return "the open-file limit is too low for " + std::to_string(r.settings.connections) +
           " connections (raise it, or lower --connections)";
  }
  std::string problem;
  const int fd = listenAt(r.settings.listen, r.settings.port, problem);
  if (fd < 0) return problem;
  r.port = boundPort(fd);
  r.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, quib::league::onRequest, &r,
      MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(r.settings.eventThreads),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(r.settings.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      static_cast<unsigned>(r.settings.connectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(r.settings.idle.count()), MHD_OPTION_NOTIFY_COMPLETED, quib::league::onCompleted, &r,
      MHD_OPTION_NOTIFY_CONNECTION, quib::league::onConnection, &r, MHD_OPTION_END);
  if (r.daemon == nullptr) {
    ::close(fd);
    return "the HTTP server (libmicrohttpd) did not start on " + r.settings.listen;
  }
  r.sweeper = std::thread([&r] { r.sweep(); });
  return "";
}

int HttpServer::port() const { return running_->port; }

int HttpServer::openConnections() const {
  const std::lock_guard lock(running_->trackedMutex);
  return static_cast<int>(running_->tracked.size());
}

void HttpServer::stop() {
  Running& r = *running_;
  r.reads.stop();
  r.writes.stop();
  if (r.daemon != nullptr) {
    MHD_stop_daemon(r.daemon);
    r.daemon = nullptr;
  }
  {
    const std::lock_guard lock(r.sweepMutex);
    r.sweepStopping = true;
  }
  r.sweepWake.notify_all();
  if (r.sweeper.joinable()) r.sweeper.join();
  for (const Lingering& l : r.lingering) ::close(l.fd);
  r.lingering.clear();
}

}  // namespace quib::league
