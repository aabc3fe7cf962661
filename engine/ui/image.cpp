/*
 * Resolves the authored path to a sprite through the world's resources at creation; a failure is
 * logged with the object's name and the loader's error.
 */
#include "engine/ui/image.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

void Image::OnCreate() {
  if (sprite || spritePath.empty()) return;
  World& world = GetWorld();
  sprite = world.Resources().Load<Sprite>(spritePath);
  if (!sprite) {
    world.GetLog().Error("image on \"" + GetGameObject().Name() + "\": cannot load sprite \"" +
                         spritePath + "\": " + world.Resources().LastError());
  }
}

}  // namespace eng
