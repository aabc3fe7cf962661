/*
 * Fetches the authored sprite through the world's shared resource store at creation, logging a
 * failed load with the store's own reason.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

void SpriteRenderer::OnCreate() {
  // An empty path keeps a sprite already given through SetSprite.
  if (spritePath.empty()) return;
  World& world = GetWorld();
  sprite_ = world.Resources().Load<Sprite>(spritePath);
  if (!sprite_) {
    world.GetLog().Error("sprite renderer on \"" + GetGameObject().Name() +
                         "\": cannot load sprite \"" + spritePath +
                         "\": " + world.Resources().LastError());
  }
}

}  // namespace eng
