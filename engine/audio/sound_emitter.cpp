#include "engine/audio/sound_emitter.h"

#include "engine/audio/audio_system.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

namespace eng {

void SoundEmitter::OnCreate() {
  // The particle system and the button live on this object and go with it, so their lists
  // never call an emitter that is gone. A clone's lists start empty, and its emitter
  // subscribes anew here.
  if (trigger == Trigger::kParticlePlay) {
    if (auto* system = GetGameObject().GetComponent<ParticleSystem>()) {
      system->onPlay.Subscribe([this] { Emit(); });
    }
  } else if (trigger == Trigger::kClick) {
    if (auto* button = GetGameObject().GetComponent<Button>()) {
      button->onClick.Subscribe([this] { Emit(); });
    }
  }
}

void SoundEmitter::OnStart() {
  if (trigger == Trigger::kStart) Emit();
}

void SoundEmitter::OnContactEnter(const Contact& contact) {
  if (trigger != Trigger::kContact || contact.collider == nullptr) return;
  if (!contactTag.empty() && !contact.collider->GetGameObject().CompareTag(contactTag)) return;
  Emit();
}

void SoundEmitter::Emit() {
  if (maxPlays > 0 && plays_ >= maxPlays) return;
  ++plays_;
  AudioSystem* audio = GetWorld().FindModule<AudioSystem>();
  if (audio == nullptr) return;
  PlayOptions options;
  options.position = GetTransform().Position();
  options.priorityBonus = priorityBonus;
  audio->Play(sound, options);
}

}  // namespace eng
