#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace eng {

// Draws a sprite as a flat quad in the world, tinted by `color`, with its own material (held by
// value, like a mesh renderer's: clones never share property writes).
class SpriteRenderer : public ComponentOf<SpriteRenderer> {
 public:
  // Authored: the sprite's resource path ("UI/RangeArc"), loaded at the creation step; empty for
  // none.
  std::string spritePath;
  Color color;
  // Sprite pixels per world unit: a 200-pixel-wide sprite at 100 is 2 units wide.
  float pixelsPerUnit = 100.0f;

  // The sprite shown, or null when there is none (no path, or it could not be loaded).
  const Sprite* GetSprite() const { return sprite_.get(); }
  void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

  Material& GetMaterial() { return material_; }
  const Material& GetMaterial() const { return material_; }
  void SetMaterial(const Material& material) { material_ = material; }

 protected:
  // Loads `spritePath` through the world's resources; a path that cannot be loaded logs one
  // error naming it and leaves the renderer without a sprite.
  void OnCreate() override;

 private:
  std::shared_ptr<const Sprite> sprite_;
  Material material_;
};

}  // namespace eng
