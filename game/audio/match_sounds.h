#pragma once

#include "engine/audio/audio_system.h"
#include "engine/scene/component.h"
#include "engine/scene/life_token.h"

namespace eng {
class GameObject;
}  // namespace eng

namespace gunrush {

class IPlayer;
class Player;

// What the match sounds like beyond what content emitters play: it listens to the notifications
// the match already raises and watches the player's public state, and only ever asks the world's
// AudioSystem to play (so a match runs the same with sound or without).
// - every fighter hurt: "HitFighter" where it stands, or "PlayerHurt" for the player's fighter;
// - every fighter's death: "Death"; each kill of the player's: "KillConfirm"; its next gun:
//   "NextGun";
// - the player's ramp boost starting: "RampBoost"; landing after a jump high enough for a trick:
//   "TrickLanding";
// - the win and loss panels showing: "WinJingle", "LossSting";
// - a quiet "Music" loop for the length of the match, until a panel shows (started again when
//   sound is switched back on).
// The player's gun emitters get a priority bonus, so its own shots win voices over the bots'.
class MatchSounds : public eng::ComponentOf<MatchSounds> {
 public:
  static constexpr int kPlayerPriorityBonus = 40;

 protected:
  // Every fighter exists by now (the level's group was switched on at creation).
  void OnStart() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  void Listen(IPlayer& fighter);
  void Play(const char* sound, const IPlayer* at) const;
  void WatchPlayer();
  void WatchPanels();
  void KeepMusicGoing();

  Player* player_ = nullptr;
  eng::Ref<eng::GameObject> winPanel_;
  eng::Ref<eng::GameObject> lossPanel_;
  bool wasWinShown_ = false;
  bool wasLossShown_ = false;
  bool wasBoosted_ = false;
  bool isTrickJump_ = false;
  eng::SoundHandle music_;
};

}  // namespace gunrush
