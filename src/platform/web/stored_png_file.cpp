// PNG files for the headless runner under node, where there is no libpng:
// the same 8-bit RGB pictures, their image data in stored (uncompressed)
// deflate blocks. Larger than libpng's files, pixel for pixel the same.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/png_file.h"
#include "host/errors.h"

namespace quib {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The usual table-driven CRC-32, low bit first. Inverting on entry and on return lets an earlier
// result be passed as `crc` to carry on with more data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Highest byte first, as both PNG and the Adler-32 check want it.
void put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the body alone, while the CRC covers the four letters of the type as well,
// hence `start` after the length.
void chunk(Bytes& out, const char* type, const Bytes& body) {
  put32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(&out[start], out.size() - start));
}

// A zlib stream of stored blocks, with its Adler-32 check.
Bytes storedZlib(const Bytes& data) {
  Bytes out{0x78, 0x01};
  // A stored block gives its length in 16 bits, so this is the most one can hold.
  constexpr std::size_t kBlock = 65535;
  std::size_t at = 0;
  // Runs once even for no data, since the stream needs a last block.
  do {
    const std::size_t length = std::min(kBlock, data.size() - at);
    // The first byte marks the last block; its type bits stay zero for "stored". Length and
    // complement follow, low byte first: 1000 (0x03E8) becomes E8 03 17 FC.
    out.push_back(at + length == data.size() ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  // Taking the remainder at every byte keeps both sums below 65521, so b fits the upper 16 bits.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

}  // namespace

// The whole file is built in memory before the path is opened, so a picture refused for its size
// leaves an existing file alone. Any failure throws FatalError.
void writePng(const std::filesystem::path& path, const Picture& picture) {
  const auto fail = [&](const std::string& why) {
    throw FatalError("cannot write the picture " + path.string() + ": " + why);
  };
  const auto width = static_cast<std::size_t>(picture.width);
  if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != width * picture.height * 3) {
    fail("the picture has no pixels");
  }
  Bytes rows;
  rows.reserve((width * 3 + 1) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    // Every row starts with its filter byte, so a row two pixels wide takes 7 bytes.
    rows.push_back(0);  // no filter
    const auto line = picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * width * 3);
    rows.insert(rows.end(), line, line + static_cast<std::ptrdiff_t>(width * 3));
  }
  Bytes header;
  put32(header, static_cast<std::uint32_t>(picture.width));
  put32(header, static_cast<std::uint32_t>(picture.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced
  Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", storedZlib(rows));
  chunk(file, "IEND", {});

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) fail(std::strerror(errno));
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size() && std::fflush(out) == 0;
  // Kept now because fclose may change errno. The file is closed even after a failed write, and a
  // failed close counts as failure too, since buffered data may be lost there.
  const int writeError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) fail(std::strerror(written ? errno : writeError));
}

}  // namespace quib
