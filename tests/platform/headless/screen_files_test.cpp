// The pictures and dumps a script takes of the screen.
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/png_file.h"
#include "app/script_player.h"
#include "host/errors.h"
#include "host/palette.h"
#include "host/pc.h"
#include "support/test_machine.h"

namespace quib {
namespace {

// ok turns true only when both stages of the read succeed; before that the picture may already
// have its size but no decoded pixels, so tests assert ok first.
struct ReadPicture {
  bool ok = false;
  Picture picture;
};

ReadPicture readPng(const std::filesystem::path& file) {
  ReadPicture result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.string().c_str()) == 0) return result;
  // The format must be set before PNG_IMAGE_SIZE, which derives the buffer from it: three bytes a
  // pixel, so 320 by 200 needs 192000.
  image.format = PNG_FORMAT_RGB;
  result.picture.width = static_cast<int>(image.width);
  result.picture.height = static_cast<int>(image.height);
  result.picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 packs the rows without padding, which pixelOf counts on.
  result.ok = png_image_finish_read(&image, nullptr, result.picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return result;
}

// Rows run from the top, three bytes a pixel: (319, 199) at width 320 starts at byte 191997. The
// caller keeps x and y inside the picture.
Rgb pixelOf(const Picture& picture, int x, int y) {
  const auto at = static_cast<std::size_t>((y * picture.width + x) * 3);
  return Rgb{picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

void expectColour(const Picture& picture, int x, int y, Rgb wanted) {
  const Rgb got = pixelOf(picture, x, y);
  EXPECT_EQ(got.r, wanted.r) << x << "," << y;
  EXPECT_EQ(got.g, wanted.g) << x << "," << y;
  EXPECT_EQ(got.b, wanted.b) << x << "," << y;
}

// A file that can't be opened gives no lines, so tests assert the count before they index.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A PC with a script player beside it; the commands run at the next runDue.
struct Screens : ::testing::Test {
  // Puts the test's directory in place of each $, then parses and plays the text at once. A failed
  // parse ends only this call, not the test; a FatalError passes through to the caller.
  void run(const std::string& commands) {
    std::string text = commands;
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
      text.replace(at, 1, machine.directory.string());
    }
    ParsedScript parsed = parseScript(text);
    ASSERT_TRUE(parsed.script) << parsed.error->message;
    ScriptPlayer player(std::move(*parsed.script), writePng);
    player.runDue(machine.pc);
  }

  // Two solid blocks of 8 by 8 pixels in opposite corners, colour 3 at the top left and colour 2
  // at the bottom right, so a flipped or shifted picture shows.
  void drawPlayScreen() {
    machine.pc.PLAYSCREEN();
    machine.pc.SETCOLORS(1, 1);
    machine.pc.GPRINT(std::string(1, static_cast<char>(219)), 1, 1, 3, 0, -1);
    machine.pc.GPRINT(std::string(1, static_cast<char>(219)), 25, 40, 2, 0, -1);
  }

  testing::TestMachine machine;
};

TEST_F(Screens, ATextDumpHoldsTheCharactersAndThenTheAttributes) {
  machine.pc.TPRINT("Hi", 2, 3, 0, -1);
  machine.pc.textMemory().putAttribute(TextScreen::cellIndex(25, 80), 0x1E);
  run("dump $/text.txt");
  const auto lines = linesOf(machine.directory / "text.txt");
  // A header, 25 rows of characters and 25 of attributes, each cell two hex digits.
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "text 80 25");
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 160u) << i;
  std::string blankRow;
  for (int i = 0; i < 80; ++i) blankRow += "20";
  EXPECT_EQ(lines[1], blankRow);
  // Column 3 leaves two blanks (20 20) before H (48) and i (69).
  EXPECT_EQ(lines[2].substr(0, 8), "20204869");
  EXPECT_EQ(lines[2].substr(8, 4), "2020");
  EXPECT_EQ(lines[26].substr(0, 4), "0707");
  // Digit 156 begins cell 79, so this sees the untouched 07 beside the changed last cell.
  EXPECT_EQ(lines[50].substr(156, 4), "071e");
}

TEST_F(Screens, APlayDumpHoldsOneDigitAPixel) {
  drawPlayScreen();
  run("dump $/play.txt");
  const auto lines = linesOf(machine.directory / "play.txt");
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines[0], "play 320 200");
  for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 320u) << i;
  EXPECT_EQ(lines[1].substr(0, 9), "333333330");
  EXPECT_EQ(lines[8].substr(0, 9), "333333330");
  EXPECT_EQ(lines[9].substr(0, 9), "000000000");
  // The last block starts at pixel 39 * 8 = 312; digit 311 is the background just before it.
  EXPECT_EQ(lines[200].substr(311), "022222222");
}

TEST_F(Screens, AShotOfThePlayScreenIsAPictureOf320By200) {
  drawPlayScreen();
  run("shot $/play.png");
  const ReadPicture read = readPng(machine.directory / "play.png");
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.picture.width, 320);
  EXPECT_EQ(read.picture.height, 200);
  // The palette holds no entry for pixel value 0, so value 3 is colours[2] and value 2 is
  // colours[1]; the background comes from SETCOLORS.
  const auto& colours = kPlayPalettes[1];
  expectColour(read.picture, 0, 0, kRgbi[static_cast<unsigned>(colours[2])]);
  expectColour(read.picture, 7, 7, kRgbi[static_cast<unsigned>(colours[2])]);
  expectColour(read.picture, 8, 0, kRgbi[1]);
  expectColour(read.picture, 319, 199, kRgbi[static_cast<unsigned>(colours[1])]);
  EXPECT_EQ(read.picture.rgb, renderScreen(machine.pc).rgb);
}

TEST_F(Screens, AShotOfTheTextScreenIsAPictureOf640By200) {
  machine.pc.textMemory().put(TextScreen::cellIndex(1, 1), TextScreen::Cell{219, 0x1E});
  run("shot $/text.png");
  const ReadPicture read = readPng(machine.directory / "text.png");
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.picture.width, 640);
  EXPECT_EQ(read.picture.height, 200);
  // Character 219 fills its cell, so only the foreground shows: the low half of 0x1E, 14.
  expectColour(read.picture, 0, 0, kRgbi[14]);
  expectColour(read.picture, 8, 0, kRgbi[0]);
  EXPECT_EQ(read.picture.rgb, renderScreen(machine.pc).rgb);
}

TEST_F(Screens, ShotsAndDumpsThatCannotBeWrittenAreFatalAndNameTheFile) {
  for (const char* command : {"shot $/missing/a.png", "dump $/missing/a.txt"}) {
    SCOPED_TRACE(command);
    try {
      run(command);
      ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(machine.directory.string() + "/missing"), std::string::npos) << message;
      EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
  }
}

TEST(PngFile, APictureWithoutPixelsIsNotWritten) {
  const auto directory = testing::TestMachine::freshDirectory();
  const auto file = directory / "empty.png";
  EXPECT_THROW(writePng(file, Picture{}), FatalError);
  // Two by two pixels need 12 bytes, so 5 don't match the size.
  EXPECT_THROW(writePng(file, Picture{2, 2, std::vector<std::uint8_t>(5)}), FatalError);
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace quib
