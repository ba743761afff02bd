/*
 * Checks what siteFile answers for a path and an Accept-Encoding value: the status, the body,
 * whether it is the gzip copy, whether the answer varies, and the content type. The fixture writes
 * a small site into a temporary folder, and a table of cases is run against it. A last case asks
 * for an absolute path outside the site.
 */
#include "league/site_files.h"

#include <fstream>

#include <gtest/gtest.h>

#include "league/address_ranges.h"

namespace quib::league {
namespace {

// A site as the browser build leaves it: each file with its gzip copy (here
// stand-in bytes, told apart from the file's), one file without, and a
// folder beside it that is not the site.
class SiteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running at once out of each other's folder, which
    // TearDown deletes whole.
    root = std::filesystem::temp_directory_path() / ("quibroll-site-" + randomHex(6));
    site = root / "site";
    std::filesystem::create_directories(site / "sub");
    write(site / "index.html", "<!DOCTYPE html>");
    write(site / "index.html.gz", "packed index");
    write(site / "quibroll.wasm", "wasm");
    write(site / "quibroll.wasm.gz", "packed wasm");
    write(site / "manifest.webmanifest", "{}");
    write(site / "manifest.webmanifest.gz", "packed manifest");
    write(site / "sub" / "index.html", "inner");
    write(site / "plain.txt", "no copy");
    // The file really exists one level above the site, so a 404 for it means the path was refused,
    // not that nothing was there.
    write(root / "secret.txt", "outside");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The stream is a temporary and closes at the end of the statement, so the text is on file
  // before siteFile reads it. The folder must exist already, as a stream creates none.
  static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

  std::filesystem::path root, site;
};

TEST_F(SiteFilesTest, SendsTheGzipCopyToAClientThatTakesIt) {
  struct Case {
    const char* path;
    const char* accept;
    int status;
    const char* body;
    bool gzip;
    bool varies;
    const char* type;
  };
  // The varies column follows whether a gzip copy exists, not whether it was sent: index.html
  // without gzip gets the plain bytes and still varies, while plain.txt never does. A quality of
  // zero refuses gzip however it is written, "*" accepts it, and case does not matter. A packed
  // body keeps the type of the file it stands for. The copy cannot be asked for by its own name,
  // and a folder gives its index only with the final slash.
  const Case cases[] = {
      {"", "gzip, deflate, br", 200, "packed index", true, true, "text/html; charset=utf-8"},
      {"index.html", "", 200, "<!DOCTYPE html>", false, true, "text/html; charset=utf-8"},
      {"quibroll.wasm", "br;q=1, gzip;q=0.5", 200, "packed wasm", true, true, "application/wasm"},
      {"quibroll.wasm", "gzip;q=0", 200, "wasm", false, true, "application/wasm"},
      {"quibroll.wasm", "gzip;q=0.000", 200, "wasm", false, true, "application/wasm"},
      {"quibroll.wasm", "identity", 200, "wasm", false, true, "application/wasm"},
      {"quibroll.wasm", "*", 200, "packed wasm", true, true, "application/wasm"},
      {"quibroll.wasm", "GZIP", 200, "packed wasm", true, true, "application/wasm"},
      {"manifest.webmanifest", "gzip", 200, "packed manifest", true, true, "application/manifest+json"},
      {"plain.txt", "gzip", 200, "no copy", false, false, "text/plain"},
      {"sub/", "gzip", 200, "inner", false, false, "text/html; charset=utf-8"},
      {"quibroll.wasm.gz", "gzip", 404, "", false, false, ""},
      {"../secret.txt", "", 404, "", false, false, ""},
      {"sub/../../secret.txt", "", 404, "", false, false, ""},
      {"sub", "", 404, "", false, false, ""},
      {"missing.js", "gzip", 404, "", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " for " + c.accept);
    const SiteFile file = siteFile(site, c.path, c.accept);
    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(file.body, c.body);
    EXPECT_EQ(file.gzip, c.gzip);
    EXPECT_EQ(file.varies, c.varies);
    EXPECT_EQ(file.contentType, c.type);
  }
  // Joining paths with std::filesystem drops the left side when the right one is absolute, so a
  // plain join would name the outside file itself.
  const SiteFile absolute = siteFile(site, (root / "secret.txt").string(), "");
  EXPECT_EQ(absolute.status, 404);
}

}  // namespace
}  // namespace quib::league
