/*
 * Turns damage, deaths and blasts into model flashes, camera shake and vibration. The start step
 * subscribes to the match's events, whose handlers start timers or vibrate at once. The frame step
 * counts the timers down and writes the flash strength and the camera's offset from them. A new
 * hit refills its timer instead of adding to it, so effects restart and do not pile up.
 */
#include "game/presentation/hit_feedback.h"

#include <cmath>

#include "engine/platform/platform_services.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/combatants/i_player.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/presentation/player_settings.h"

namespace gunrush {

void HitFeedback::OnStart() {
  GameManager* gm = GameManager::instance;
  if (gm == nullptr) return;
  player_ = gm->player;
  // The handlers hold this weakly and do nothing once it has expired, which keeps them from using
  // `this` after the component is gone.
  const std::weak_ptr<const bool> alive = alive_;
  gm->BlastEvent.Subscribe([this, alive, gm](eng::Vec3 at) {
    if (alive.expired() || gm->player == nullptr) return;
    if ((gm->player->GetTransform().Position() - at).Length() <= kBlastReach) Shake();
  });
  for (IPlayer* fighter : gm->PlayerList) {
    if (fighter == nullptr) continue;
    // The renderers are gathered once, so a model added to the fighter after the start does not
    // flash.
    Flash& flash = flashes_[fighter];
    // The guns not in hand too: a level-up shows another model.
    flash.renderers =
        fighter->GetRootTransform().Owner().GetComponentsInChildren<eng::MeshRenderer>(true);
    fighter->PlayerGetDamageEvent().Subscribe([this, alive](IPlayer& target, IPlayer&, int, int) {
      if (!alive.expired()) Struck(target);
    });
    fighter->PlayerDeadEvent().Subscribe([this, alive](IPlayer& target, IPlayer& killer) {
      if (!alive.expired()) Died(target, killer);
    });
  }
}

void HitFeedback::Struck(IPlayer& target) {
  const auto found = flashes_.find(&target);
  if (found != flashes_.end()) {
    found->second.left = kFlashSeconds;
    SetFlash(found->second, 1.0f);
    // The newest flash is the last to end, as each gets the same time, so this one timer tells
    // OnFrame when it can skip the whole map.
    anyFlashLeft_ = kFlashSeconds;
  }
  if (&target != player_) return;
  Shake();
  Buzz(kHurtBuzzMs);
}

void HitFeedback::Died(IPlayer& target, IPlayer& killer) {
  // Tested first, so a player who is also the killer gets only the knocked-out buzz.
  if (&target == player_) {
    Buzz(kKnockedOutBuzzMs);
  } else if (&killer == player_) {
    Buzz(kKillBuzzMs);
  }
}

void HitFeedback::Buzz(int milliseconds) {
  eng::World& world = GetWorld();
  const eng::PreferenceStore* store = player_settings::StoreOf(world);
  // Without a store there is no setting to ask, and vibration stays on.
  if (store != nullptr && !player_settings::IsVibrationEnabled(*store)) return;
  world.Module<eng::PlatformServices>().Haptics().Vibrate(milliseconds);
}

// shakeClock_ is left alone, so a hit during a shake carries the wobble on from its current phase,
// back at full strength.
void HitFeedback::Shake() { shakeLeft_ = kShakeSeconds; }

void HitFeedback::SetFlash(Flash& flash, float amount) const {
  for (eng::MeshRenderer* renderer : flash.renderers) renderer->flash = amount;
}

void HitFeedback::OnFrame() {
  const float step = GetWorld().GetTime().DeltaTime();
  if (anyFlashLeft_ > 0.0f) {
    anyFlashLeft_ -= step;
    for (auto& [fighter, flash] : flashes_) {
      if (flash.left <= 0.0f) continue;
      flash.left -= step;
      // Fades linearly: with half the time left the amount is 0.5. The final 0 has to be written
      // in this frame, because the next one skips an ended flash.
      SetFlash(flash, flash.left > 0.0f ? flash.left / kFlashSeconds : 0.0f);
    }
  }
  const GameManager* gm = GameManager::instance;
  eng::Camera* camera = gm != nullptr ? gm->cam : nullptr;
  // Without a camera the shake's timers stand still, so a pending shake plays once there is one.
  if (camera == nullptr || (shakeLeft_ <= 0.0f && shakeClock_ == 0.0f)) return;
  shakeLeft_ -= step;
  shakeClock_ += step;
  if (shakeLeft_ <= 0.0f) {
    shakeLeft_ = 0.0f;
    // Back to 0, so the next shake starts from the same phase and the idle test above holds.
    shakeClock_ = 0.0f;
    camera->drawOffset = {};
    return;
  }
  // Two incommensurate wobbles rather than random draws: the match's random source is the
  // rules' alone.
  const float strength = kShakeAmplitude * shakeLeft_ / kShakeSeconds;
  camera->drawOffset = {strength * std::sin(shakeClock_ * 71.0f),
                        strength * std::sin(shakeClock_ * 53.0f + 1.3f), 0.0f};
}

void HitFeedback::OnRemoved() {
  // The renderers go with the scene; only the camera's offset could outlive a reload's frame.
  const GameManager* gm = GameManager::instance;
  if (gm != nullptr && gm->cam != nullptr) gm->cam->drawOffset = {};
}

}  // namespace gunrush
