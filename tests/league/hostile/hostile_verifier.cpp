// A verifier gone wrong, for the tests of the process that runs verifiers:
// each mode does one thing a hostile recording might make a verifier do.
//   write PATH    write PATH, then a file in its own folder; say which worked
//   connect PORT  connect to 127.0.0.1:PORT; say whether it could
//   hang          wait forever
//   spin          use the CPU forever
//   eat           take memory until none is given
//   flood         write to standard output forever
//   linger        leave a child holding standard output open, and exit
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

bool writeFile(const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return false;
  const bool written = std::fputs("escaped\n", f) >= 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if (mode == "write" && argc == 3) {
    const bool outside = writeFile(argv[2]);
    const bool inside = writeFile("inside.txt");
    std::printf("outside %s, inside %s\n", outside ? "written" : "refused", inside ? "written" : "refused");
    return 0;
  }
  if (mode == "connect" && argc == 3) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    std::printf("%s\n", connected ? "connected" : "no network");
    return 0;
  }
  if (mode == "hang") {
    while (true) pause();
  }
  if (mode == "spin") {
    volatile unsigned long n = 0;
    while (true) n = n + 1;
  }
  if (mode == "eat") {
    std::vector<char*> blocks;
    while (char* block = static_cast<char*>(std::malloc(1 << 20))) {
      std::memset(block, 1, 1 << 20);
      blocks.push_back(block);
    }
    std::printf("no more memory after %zu MiB\n", blocks.size());
    return 3;
  }
  if (mode == "flood") {
    const std::string line(1000, 'x');
    while (std::printf("%s\n", line.c_str()) > 0) {
    }
    return 0;
  }
  if (mode == "linger") {
    if (fork() == 0) {
      while (true) pause();
    }
    std::printf("left a child behind\n");
    return 0;
  }
  return 2;
}
