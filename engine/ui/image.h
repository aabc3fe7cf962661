#pragma once

#include <memory>
#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace eng {

// A sprite drawn over the widget's rectangle, tinted by its colour; without a sprite, a plain
// rectangle of that colour. A fill (a health bar) is the object's horizontal scale: the
// rectangle, and so the drawn sprite, shrinks about the widget's pivot.
class Image : public ComponentOf<Image, Graphic> {
 public:
  // The sprite shown; the game may swap it at any time (a gun icon).
  std::shared_ptr<const Sprite> sprite;
  // Authored: the sprite's resource path, loaded at the creation step unless a sprite is already
  // set; empty for none.
  std::string spritePath;
  // Fit the sprite inside the rectangle at its own aspect ratio instead of stretching it.
  bool preserveAspect = false;
  // Degrees counter-clockwise about the rectangle's centre at which the picture is drawn (an
  // arrow that points somewhere). Drawing only: the rectangle, and what pointers hit, stay put.
  float rotationDegrees = 0.0f;

 protected:
  // A path that cannot be loaded logs one error naming it and leaves the image without a sprite.
  void OnCreate() override;
};

}  // namespace eng
