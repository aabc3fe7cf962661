/*
 * Turns image files into RGBA8 sprites: the loader reads the whole file into memory, and the
 * decoder checks the header, decodes with stb_image and copies the pixels out. The output sprite
 * is written only after decoding has succeeded, so a failure leaves it as it was and puts the
 * reason in the error.
 */
#include "engine/render/sprite.h"

#include <stb/stb_image.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace eng {
namespace {
// Larger images are refused before decoding: nothing the game shows comes near this, and a
// corrupt header must not make the decoder ask for gigabytes.
constexpr int kMaxSpriteSide = 8192;

// Releases a buffer that the decoder allocated.
struct DecodedImageFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
}  // namespace

Color Sprite::PixelAt(int x, int y) const {
  // Rows are packed with 4 bytes a pixel: in a sprite 10 wide, pixel (3, 2) starts at byte (2 * 10
  // + 3) * 4 = 92. Both coordinates must lie inside the image.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                         4;
  constexpr float kScale = 1.0f / 255.0f;
  return {pixels[at] * kScale, pixels[at + 1] * kScale, pixels[at + 2] * kScale,
          pixels[at + 3] * kScale};
}

bool DecodePngSprite(std::span<const std::uint8_t> bytes, std::string name, Sprite& out,
                     std::string& error) {
  // stb_image takes the length as an int, so a longer buffer has to be refused before the cast
  // below.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = bytes.empty() ? "empty image file" : "image file too large";
    return false;
  }
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // Only the header is read here, which gives the size before any pixel memory is allocated.
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    error = std::string("not a readable PNG image (") + stbi_failure_reason() + ")";
    return false;
  }
  if (width > kMaxSpriteSide || height > kMaxSpriteSide) {
    error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels exceeds " + std::to_string(kMaxSpriteSide) + " on a side";
    return false;
  }
  constexpr int kRgba = 4;
  // Asking for 4 channels makes stb_image convert grey and RGB images, so the byte count below
  // holds whatever the file stores.
  const std::unique_ptr<stbi_uc, DecodedImageFree> decoded(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, kRgba));
  if (!decoded) {
    error = std::string("cannot decode PNG image (") + stbi_failure_reason() + ")";
    return false;
  }
  const std::size_t byteCount =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kRgba;
  out.name = std::move(name);
  out.width = width;
  out.height = height;
  out.pixels.assign(decoded.get(), decoded.get() + byteCount);
  return true;
}

std::shared_ptr<Sprite> LoadPngSprite(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return nullptr;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  auto sprite = std::make_shared<Sprite>();
  // The sprite takes the file name without folder or extension: "ui/coin.png" becomes "coin".
  if (!DecodePngSprite(bytes, file.stem().string(), *sprite, error)) return nullptr;
  return sprite;
}

}  // namespace eng
