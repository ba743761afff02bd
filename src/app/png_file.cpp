/*
 * Writes a picture as an RGB PNG file through libpng, turning each failure it finds into a
 * FatalError that names the file.
 */
#include "app/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/errors.h"
#include "host/file_calls.h"

namespace quib {

void writePng(const std::filesystem::path& path, const Picture& picture) {
  const auto fail = [&](const std::string& why) {
    throw FatalError("cannot write the picture " + path.string() + ": " + why);
  };
  // libpng is given no buffer length, so the size must match exactly: 320 x 200 pixels need 192000
  // bytes. The factors are widened first so that the product does not overflow an int.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3) {
    fail("the picture has no pixels");
  }
  std::FILE* out = std::fopen(systemName(path).c_str(), "wb");
  if (out == nullptr) fail(std::strerror(errno));

  // The simplified interface of libpng reports failures as values, so no
  // long jump crosses this code.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 means rows packed without gaps, as the size check requires.
  const bool written = png_image_write_to_stdio(&image, out, 0, picture.rgb.data(), 0, nullptr) != 0;
  const std::string message = image.message;
  png_image_free(&image);
  // Flushing brings out errors such as a full disk while the stream is still open; errno is saved
  // because fclose may change it.
  const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
  const int flushError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written) fail(message);
  if (!flushed || !closed) fail(std::strerror(flushed ? errno : flushError));
}

}  // namespace quib
