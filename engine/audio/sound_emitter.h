#pragma once

#include <string>

#include "engine/scene/component.h"

namespace eng {

// Plays a sound of the world's AudioSystem at its object's position, at a moment the content
// chooses:
// - kStart: in the start step (a blast template plays its bang when cloned);
// - kParticlePlay: whenever the particle system on the same object is played (a muzzle flash);
// - kContact: when the object's solid collider touches one tagged `contactTag` (any tag when
//   empty), at most `maxPlays` times (0: no limit);
// - kClick: when the button on the same object is clicked.
// Without an AudioSystem in the world it does nothing. It only reads its object: playing a sound
// never changes the game.
class SoundEmitter : public ComponentOf<SoundEmitter> {
 public:
  enum class Trigger { kStart, kParticlePlay, kContact, kClick };

  std::string sound;
  Trigger trigger = Trigger::kStart;
  std::string contactTag;
  int maxPlays = 0;
  // Added to the sound's priority in the voice pool (the player's own guns are worth more).
  int priorityBonus = 0;

  void OnContactEnter(const Contact& contact) override;

  int PlayCount() const { return plays_; }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Emit();

  int plays_ = 0;
};

}  // namespace eng
