/*
 * Finds the canvas that governs a widget, and converts between pixels, canvas units and world
 * space.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace eng {

float Canvas::ScaleFactor(Vec2 screenSize) const {
  if (!IsScreenSpace()) return 1.0f;
  // Keeps zero and negative sizes out of the divisions and logarithms below.
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || referenceResolution.x <= 0.0f ||
      referenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  // A 2160 x 1920 window against 1080 x 1920 gives logs 1 and 0; at match 0.5 the scale is 2^0.5,
  // about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::CanvasSize(Vec2 screenSize) const { return screenSize / ScaleFactor(screenSize); }

Vec3 Canvas::PlaneToWorld(Vec2 point) const {
  return GetTransform().TransformPoint(
      Vec3(point.x * worldUnitsPerPixel, point.y * worldUnitsPerPixel, 0.0f));
}

bool Canvas::IsRoot() const {
  const Transform* parent = GetTransform().Parent();
  return parent == nullptr || RootOf(parent->Owner()) == nullptr;
}

Canvas* Canvas::RootOf(const GameObject& widget) {
  Canvas* root = nullptr;
  for (const Transform* at = &widget.GetTransform(); at != nullptr; at = at->Parent()) {
    for (const auto& component : at->Owner().Components()) {
      auto* canvas = dynamic_cast<Canvas*>(component.get());
      if (canvas != nullptr && canvas->Enabled()) {
        // Each enabled canvas found higher up replaces the last, so the topmost wins; the break
        // skips only this object's remaining components.
        root = canvas;
        break;
      }
    }
  }
  return root;
}

}  // namespace eng
