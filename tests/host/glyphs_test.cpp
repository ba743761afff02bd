/*
 * Checks glyphRow's 8x8 bitmaps, where bit 7 is the leftmost pixel, against known block shapes,
 * and kGlyphs against the font file in the source tree.
 */
#include "host/glyphs.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quib {
namespace {

TEST(Glyphs, BlockCharactersAreThoseOfTheColourAdapter) {
  const std::uint8_t lower[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int g = 0; g < 8; ++g) {
    EXPECT_EQ(glyphRow(219, g), 0xFF);
    EXPECT_EQ(glyphRow(220, g), lower[g]);
    EXPECT_EQ(glyphRow(221, g), 0xF0);
    EXPECT_EQ(glyphRow(222, g), 0x0F);
    EXPECT_EQ(glyphRow(223, g), lower[7 - g]);
  }
}

TEST(Glyphs, TheBinaryCarriesTheCommittedFontByteForByte) {
  std::ifstream file(std::string(QUIBROLL_SOURCE_DIR) + "/data/cp437-8x8.bin", std::ios::binary);
  ASSERT_TRUE(file);
  // The extra parentheses around the first iterator keep this from declaring a function.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), kGlyphs.size());
  // char may be signed, so 0xFF would compare as -1 without the cast.
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(static_cast<std::uint8_t>(bytes[i]), kGlyphs[i]) << i;
  for (int g = 0; g < 8; ++g) EXPECT_EQ(glyphRow(' ', g), 0);
}

}  // namespace
}  // namespace quib
