/*
 * Checks sha256Hex against published digests, then uses it as the reference for a Sha256 object
 * that is fed with update and read once with finish.
 */
#include "app/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace quib {
namespace {

// The FIPS 180-2 examples, and messages that end on either side of the
// 56-byte boundary where the length no longer fits in the last block.
TEST(Sha256, GivesTheStandardsDigests) {
  // Padding adds one byte and an eight-byte length: 55 bytes fill a 64-byte block exactly, and 56
  // need a second one.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(sha256Hex(c.message), c.digest);
  }
}

TEST(Sha256, BytesFedInPiecesGiveTheDigestOfTheWhole) {
  std::string message;
  // The bytes step by 7 and wrap at 256, so neighbours differ and a lost or repeated piece would
  // change the digest.
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7);
  // Sizes just under, at and over the 64-byte block, and one that spans several blocks.
  for (const std::size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(piece);
    Sha256 hash;
    // substr shortens the last piece: in steps of 200 the second holds the remaining 100 bytes.
    for (std::size_t at = 0; at < message.size(); at += piece) hash.update(std::string_view(message).substr(at, piece));
    EXPECT_EQ(hexDigest(hash.finish()), sha256Hex(message));
  }
}

}  // namespace
}  // namespace quib
