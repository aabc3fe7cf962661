/*
 * Turns fighter events and changes in the player's and panels' state into requests to the world's
 * AudioSystem. OnStart finds the fighters and panels once and subscribes; after that the events
 * play their sounds directly, while OnFrame compares the current state with flags kept from the
 * frame before. WatchPanels has to run before KeepMusicGoing, which decides from the panel flags
 * just set.
 */
#include "game/audio/match_sounds.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_emitter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

// A missing canvas or panel gives an empty reference, which WatchPanels counts as not shown.
eng::Ref<eng::GameObject> PanelRef(eng::World& world, std::string_view name) {
  eng::GameObject* canvas = world.FindObject("Canvas");
  eng::Transform* panel = canvas != nullptr ? canvas->GetTransform().Find(name) : nullptr;
  return panel != nullptr ? panel->Owner().GetRef() : eng::Ref<eng::GameObject>{};
}

}  // namespace

void MatchSounds::OnStart() {
  eng::World& world = GetWorld();
  if (eng::GameObject* object = world.FindObject("Player"))
    player_ = object->GetComponent<Player>();
  if (player_ != nullptr) {
    Listen(*player_);
    // The callbacks hold this reference beside `this` and test it first, so an event raised after
    // this component is gone does nothing.
    const eng::Ref<eng::Component> self = GetRef();
    player_->EnemyKilledEvent.Subscribe([this, self] {
      if (self) Play("KillConfirm", nullptr);
    });
    player_->LevelChangeEvent.Subscribe([this, self] {
      if (self) Play("NextGun", nullptr);
    });
    for (eng::SoundEmitter* emitter :
         player_->GetGameObject().GetComponentsInChildren<eng::SoundEmitter>(true)) {
      // The bonus is added to the emitter's own, so differences between the emitters remain.
      emitter->priorityBonus += kPlayerPriorityBonus;
    }
  }
  for (Enemy* bot : world.FindComponents<Enemy>()) Listen(*bot);
  winPanel_ = PanelRef(world, "WinGamePanel");
  lossPanel_ = PanelRef(world, "GameOverPanel");
}

void MatchSounds::Listen(IPlayer& fighter) {
  const eng::Ref<eng::Component> self = GetRef();
  fighter.PlayerGetDamageEvent().Subscribe(
      [this, self](IPlayer& target, IPlayer&, int health, int) {
        // A deadly hit sounds as the death.
        if (!self || health <= 0) return;
        // One callback serves all fighters; comparing the target with player_ picks the sound. If
        // no player was found, every hit sounds as "HitFighter".
        Play(&target == player_ ? "PlayerHurt" : "HitFighter", &target);
      });
  fighter.PlayerDeadEvent().Subscribe([this, self](IPlayer& target, IPlayer&) {
    if (self) Play("Death", &target);
  });
}

void MatchSounds::Play(const char* sound, const IPlayer* at) const {
  eng::AudioSystem* audio = GetWorld().FindModule<eng::AudioSystem>();
  if (audio == nullptr) return;
  eng::PlayOptions options;
  // With no fighter given, the options keep their default position, as for the jingles and the
  // kill confirmation.
  if (at != nullptr) options.position = at->GetRootTransform().Position();
  if (at != nullptr && at == player_) options.priorityBonus = kPlayerPriorityBonus;
  audio->Play(sound, options);
}

void MatchSounds::OnFrame() {
  WatchPlayer();
  WatchPanels();
  KeepMusicGoing();
}

// Checked every frame instead of started once, so the loop begins when the audio system is ready
// and comes back if it stops during the match. While muted no new loop is requested.
void MatchSounds::KeepMusicGoing() {
  eng::AudioSystem* audio = GetWorld().FindModule<eng::AudioSystem>();
  if (audio == nullptr || !audio->IsStarted()) return;
  const bool isOver = wasWinShown_ || wasLossShown_;
  if (isOver) {
    audio->Stop(music_);
  } else if (!audio->IsMuted() && !audio->IsPlaying(music_)) {
    music_ = audio->Play("Music");
  }
}

// The audio system plays the loop, not this component, so it is stopped here or it could play on
// after the component is removed.
void MatchSounds::OnRemoved() {
  if (eng::AudioSystem* audio = GetWorld().FindModule<eng::AudioSystem>()) audio->Stop(music_);
}

void MatchSounds::WatchPlayer() {
  if (player_ == nullptr || player_->GetIsDie()) return;
  const bool boosted = player_->IsBoostEnabled();
  // Only the change from unboosted to boosted plays the sound; a boost that lasts many frames is
  // heard once.
  if (boosted && !wasBoosted_) Play("RampBoost", player_);
  wasBoosted_ = boosted;
  if (!player_->IsGrounded()) {
    // The flag stays set until landing: if CanTrick reads false, true, false over three frames in
    // the air, the landing still sounds, once.
    isTrickJump_ = isTrickJump_ || player_->CanTrick();
  } else if (isTrickJump_) {
    isTrickJump_ = false;
    Play("TrickLanding", player_);
  }
}

void MatchSounds::WatchPanels() {
  const auto shown = [](const eng::Ref<eng::GameObject>& panel) {
    return panel && panel->ActiveInHierarchy();
  };
  const bool win = shown(winPanel_);
  const bool loss = shown(lossPanel_);
  if (win && !wasWinShown_) Play("WinJingle", nullptr);
  if (loss && !wasLossShown_) Play("LossSting", nullptr);
  // The flags are updated only after the comparisons above; otherwise a panel's first frame would
  // look like an old one and its sound would never play.
  wasWinShown_ = win;
  wasLossShown_ = loss;
}

}  // namespace gunrush
