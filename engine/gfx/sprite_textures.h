#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/gfx/texture_2d.h"

namespace eng {
struct Sprite;
}

namespace eng::gl {

// The GPU copies of the sprites that widgets and sprite renderers show, uploaded the first time
// each is drawn and dropped once it has not been drawn for a while (a scene's icons go with the
// scene). Sprites are keyed by address; a sprite freed and another made at the same address is
// told apart by its name, size and pixel storage.
class SpriteTextures {
 public:
  // Frames a texture survives without being drawn.
  static constexpr std::uint64_t kIdleFrames = 600;

  // Needs a current GL context. The reference stays valid until the next EndFrame.
  const Texture2D& Get(const Sprite& sprite);
  // Call once per frame, after drawing: forgets textures idle for kIdleFrames.
  void EndFrame();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    Texture2D texture;
    std::string name;
    int width = 0;
    int height = 0;
    const void* pixels = nullptr;
    std::uint64_t lastUsed = 0;
  };

  std::unordered_map<const Sprite*, Entry> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace eng::gl
