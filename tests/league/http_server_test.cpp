#include "league/http_server.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "league/http_routes.h"
#include "league_support.h"
#include "raw_http.h"

namespace quib::league {
namespace {

using namespace std::chrono_literals;
using testing::RawSocket;

// Longer than any of these tests may take: a limit set so is reached only
// by the fault under test, never by a busy machine.
constexpr std::chrono::seconds kUnreached{testing::kTestSeconds};
constexpr std::chrono::milliseconds kPatience{std::chrono::seconds(testing::kTestSeconds / 3)};

// The HTTP server alone, answering every request "fine", counting what its
// handlers were given and the clients it dropped.
class HttpServerTest : public ::testing::Test {
 protected:
  void start(const HttpServerSettings& settings) {
    HttpServerHooks hooks;
    hooks.answer = [this](HttpRequest& request) {
      ++handled;
      HttpResponse response;
      response.setContent("fine " + request.path, "text/plain");
      return response;
    };
    hooks.refusal = [](HttpRefusal why) {
      HttpResponse response;
      response.status = why == HttpRefusal::TooLarge ? 413 : why == HttpRefusal::LengthRequired ? 411 : 503;
      return response;
    };
    hooks.dropped = [this] { ++dropped; };
    server = std::make_unique<HttpServer>(settings, hooks);
    ASSERT_EQ(server->start(), "");
  }

  // A whole request from `from`, and the answer it gets.
  std::string request(const std::string& from, const std::string& path) {
    RawSocket s(from, server->port());
    s.send("GET " + path + " HTTP/1.1\r\nHost: league\r\nConnection: close\r\n\r\n");
    return s.answer(kPatience);
  }

  std::atomic<int> handled{0};
  std::atomic<int> dropped{0};
  std::unique_ptr<HttpServer> server;
};

// Sends the next byte of a request that never ends to each socket, every
// `every`, until it is destroyed.
class Trickle {
 public:
  Trickle(std::vector<std::unique_ptr<RawSocket>>& sockets, const std::string& begin, std::chrono::milliseconds every)
      : thread_([&sockets, begin, every, this] {
          for (std::size_t at = 0; !stop_; ++at) {
            const char next = at < begin.size() ? begin[at] : 'x';
            for (auto& s : sockets) s->send(std::string(1, next));
            std::this_thread::sleep_for(every);
          }
        }) {}
  ~Trickle() {
    stop_ = true;
    thread_.join();
  }
  Trickle(const Trickle&) = delete;
  Trickle& operator=(const Trickle&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::vector<std::unique_ptr<RawSocket>> openSockets(int count, int port, const std::string& from = "127.0.0.1") {
  std::vector<std::unique_ptr<RawSocket>> sockets;
  sockets.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) sockets.push_back(std::make_unique<RawSocket>(from, port));
  return sockets;
}

// 200 clients that send a header byte a second hold no thread: a normal
// request is answered while every one of them is still connected (a server
// with a thread a connection would answer it only once they had gone).
TEST_F(HttpServerTest, SlowClientsLeaveANormalRequestAnswered) {
  HttpServerSettings settings;
  settings.requestDeadline = kUnreached;
  settings.idle = kUnreached;
  settings.connectionsPerAddress = 1000;
  settings.eventThreads = 2;
  settings.answerThreads = 2;
  start(settings);
  auto slow = openSockets(200, server->port());
  const Trickle trickle(slow, "GET /slow HTTP/1.1\r\nX-Slow: ", 1s);
  const std::string answer = request("127.0.0.2", "/normal");
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_EQ(testing::bodyOf(answer), "fine /normal");
  int open = 0;
  for (auto& s : slow) open += s->closedWithin(0ms) ? 0 : 1;
  EXPECT_EQ(open, 200) << "the slow clients were still being served";
  EXPECT_EQ(handled, 1) << "no slow request reached a handler";
  EXPECT_EQ(dropped, 0);
}

// A client still sending its headers, or its body, when the request's
// deadline passes is dropped, however steadily it trickles (it is never
// idle), and the server answers the next client as before.
TEST_F(HttpServerTest, ClientsSlowerThanTheDeadlineAreDropped) {
  struct Case {
    const char* what;
    std::string begin;
  };
  const std::vector<Case> cases{
      {"headers", "GET /slow HTTP/1.1\r\nX-Slow: "},
      {"body", "POST /slow HTTP/1.1\r\nHost: league\r\nContent-Length: 100000\r\n\r\n"},
  };
  HttpServerSettings settings;
  settings.requestDeadline = 1s;
  settings.idle = kUnreached;
  start(settings);
  int expectedDrops = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto slow = openSockets(20, server->port());
    expectedDrops += 20;
    const Trickle trickle(slow, c.begin, 100ms);
    // One wait for them all: a server that never drops them fails once, not once a socket.
    const auto until = std::chrono::steady_clock::now() + kPatience;
    for (auto& s : slow) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      EXPECT_TRUE(s->closedWithin(std::max(left, 0ms)));
      EXPECT_EQ(s->received(), "") << "a dropped client is not answered";
    }
  }
  EXPECT_EQ(dropped, expectedDrops);
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(request("127.0.0.1", "/after").starts_with("HTTP/1.1 200"));
}

// An address past its limit has its connections closed as they come; past
// the limit in all, the next connection waits in the listen queue until one
// closes, and is served then.
TEST_F(HttpServerTest, ConnectionsAreBoundedInAllAndPerAddress) {
  HttpServerSettings settings;
  settings.connections = 16;
  settings.connectionsPerAddress = 6;
  settings.requestDeadline = kUnreached;
  settings.idle = kUnreached;
  settings.eventThreads = 1;  // each event thread has its share of the limit
  start(settings);
  // Waits until `expected` of them have been closed (a limit not kept
  // would make it wait to the end), then counts them.
  const auto countClosed = [](std::vector<std::unique_ptr<RawSocket>>& sockets, int expected) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    int closed = 0;
    do {
      closed = 0;
      for (auto& s : sockets) closed += s->closedWithin(0ms) ? 1 : 0;
      if (closed < expected) std::this_thread::sleep_for(10ms);
    } while (closed < expected && std::chrono::steady_clock::now() < until);
    return closed;
  };
  auto held = openSockets(10, server->port(), "127.0.0.1");
  EXPECT_EQ(countClosed(held, 4), 4) << "six from one address";
  std::erase_if(held, [](auto& s) { return s->closedWithin(0ms); });
  for (int i = 0; i < 10; ++i) {
    held.push_back(std::make_unique<RawSocket>("127.0.1." + std::to_string(i + 1), server->port()));
  }
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (server->openConnections() < 16 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server->openConnections(), 16);

  RawSocket waiting("127.0.2.1", server->port());
  waiting.send("GET /waited HTTP/1.1\r\nHost: league\r\nConnection: close\r\n\r\n");
  // Not answered while the limit is reached (a busy machine could only hide the fault).
  EXPECT_EQ(waiting.answer(200ms), "");
  EXPECT_EQ(server->openConnections(), 16);
  held.pop_back();
  EXPECT_TRUE(waiting.answer(kPatience).starts_with("HTTP/1.1 200")) << "served once a connection closed";
  EXPECT_EQ(handled, 1);
}

// The routes: a pattern the whole path matches, its parts handed over; HEAD
// as GET; files of one folder and nothing outside it.
TEST(HttpRoutesTest, MatchWholePathsAndServeOnlyTheFolder) {
  testing::TestFolder folder;
  std::filesystem::create_directories(folder.path() / "site/sub");
  folder.write("site/index.html", "<p>index</p>");
  folder.write("site/sub/quibroll.wasm", "wasm");
  folder.write("secret.txt", "secret");
  HttpRoutes routes;
  routes.get(R"(/runs/(\d+))", [](HttpRequest& request, HttpResponse& response) {
    response.setContent("run " + request.matches[1] + " " + request.param("x"), "text/plain");
  });
  routes.post("/runs", [](HttpRequest& request, HttpResponse& response) { response.setContent(request.body, "a/b"); });
  routes.files("/play/", folder.path() / "site");
  struct Case {
    std::string method, path;
    int status;
    std::string body, type;
  };
  const std::vector<Case> cases{
      {"GET", "/runs/12", 200, "run 12 7", "text/plain"},
      {"HEAD", "/runs/12", 200, "run 12 7", "text/plain"},
      {"GET", "/runs/12/more", 404, "", ""},
      {"GET", "/runs/x", 404, "", ""},
      {"DELETE", "/runs/12", 404, "", ""},
      {"POST", "/runs", 200, "sent", "a/b"},
      {"GET", "/play/", 200, "<p>index</p>", "text/html; charset=utf-8"},
      {"GET", "/play/sub/quibroll.wasm", 200, "wasm", "application/wasm"},
      {"GET", "/play/../secret.txt", 404, "", ""},
      {"GET", "/play/sub/../../secret.txt", 404, "", ""},
      {"GET", "/play/absent.js", 404, "", ""},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.method = c.method;
    request.path = c.path;
    request.query = {{"x", "7"}, {"x", "8"}};
    request.body = "sent";
    const HttpResponse response = routes.answer(request);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(response.body, c.body) << c.method << " " << c.path;
    std::string type;
    for (const auto& [name, value] : response.headers) type = name == "Content-Type" ? value : type;
    EXPECT_EQ(type, c.type) << c.method << " " << c.path;
  }

  // The build's gzip copy goes as it is to a client that takes gzip.
  folder.write("site/sub/quibroll.wasm.gz", "packed");
  HttpRequest packed;
  packed.method = "GET";
  packed.path = "/play/sub/quibroll.wasm";
  packed.headers = {{"accept-encoding", "gzip, br"}};
  const HttpResponse response = routes.answer(packed);
  EXPECT_EQ(response.body, "packed");
  const auto header = [&](std::string_view name) {
    for (const auto& [key, value] : response.headers) {
      if (key == name) return value;
    }
    return std::string();
  };
  EXPECT_EQ(header("Content-Encoding"), "gzip");
  EXPECT_EQ(header("Vary"), "Accept-Encoding");
}

}  // namespace
}  // namespace quib::league
