#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/voice_pool.h"
#include "engine/core/event.h"
#include "engine/core/vec3.h"
#include "engine/scene/world_module.h"

namespace eng {

class Camera;
class PreferenceStore;
class World;

// Names a voice that was handed out; stale once the voice plays something else.
struct SoundHandle {
  int voice = -1;
  std::uint32_t generation = 0;
};

struct PlayOptions {
  // Where the sound is in the world; ignored for a sound that is not positional. Unset, a
  // positional sound plays at the listener.
  std::optional<Vec3> position;
  // Added to the sound's own priority: what concerns the player outranks the same sound far off.
  int priorityBonus = 0;
};

// The world's sound: plays the bank's sounds on a device through a voice pool, with the listener
// on the main camera.
//
// Mixing: each voice's gain is its group's volume times its fading with distance (full within
// kNearDistance, then falling as kNearDistance / distance). A clip's peak is its patch's gain, so
// the sum of the voices' peaks bounds the mix; when it would pass kHeadroom every voice is turned
// down alike, so a crowd of shots gets quieter per shot rather than clipping.
//
// Once a frame (after the particle step) it re-reads the preference store's "sound.enabled" and
// "sound.volume" (so a settings screen takes effect within a frame), pauses or resumes the effect
// and music voices with the game clock (time scale 0 pauses; interface sounds go on), moves the
// listener to the main camera, frees finished voices and sets the gains. A device that is lost
// gives way to a silent one, with one warning.
//
// Without Start, or with sound off, play requests are still announced (onPlayRequested) but
// nothing plays. Nothing here touches the world's random source or any object: the game runs
// the same with sound or without.
class AudioSystem : public WorldModule {
 public:
  static constexpr std::string_view kEnabledKey = "sound.enabled";
  static constexpr std::string_view kVolumeKey = "sound.volume";
  static constexpr float kDefaultVolume = 0.8f;
  static constexpr float kNearDistance = 12.0f;
  static constexpr float kHeadroom = 0.9f;

  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  // Takes the device and the sounds; the clips are uploaded here.
  void Start(std::unique_ptr<AudioDevice> device, std::shared_ptr<const SoundBank> bank);
  bool IsStarted() const { return device_ != nullptr; }

  // Plays a sound of the bank by name; an empty handle when it is unknown, sound is off, or it
  // lost the voice pool's contest.
  SoundHandle Play(std::string_view sound, const PlayOptions& options = {});
  void Stop(const SoundHandle& handle);
  bool IsPlaying(const SoundHandle& handle) const;

  // Every play request, by sound name, whether it is heard or not.
  Event<std::string_view> onPlayRequested;

  void SetGroupVolume(SoundGroup group, float volume);
  float GroupVolume(SoundGroup group) const { return groupVolume_[static_cast<int>(group)]; }
  // Sound off: nothing starts and the output is digital silence. Also set from the preferences.
  bool IsMuted() const { return muted_; }
  float MasterVolume() const { return masterVolume_; }

  int VoicesInUse() const { return pool_ != nullptr ? pool_->InUseCount() : 0; }
  int PeakVoicesInUse() const { return peakVoices_; }
  int VoiceLimit() const { return pool_ != nullptr ? pool_->Size() : 0; }
  AudioDevice* Device() { return device_.get(); }
  const SoundBank* Bank() const { return bank_.get(); }

  // The frame's upkeep (see above); the world calls it, tests may too.
  void FrameEnded() override;
  void SceneUnloaded() override;

 private:
  struct Voice {
    int sound = -1;
    std::uint32_t generation = 0;
    Vec3 position;
    bool positional = false;
    bool paused = false;
  };

  void ReadPreferences();
  void SetMuted(bool muted);
  void FollowClock();
  void FollowCamera();
  // With `releaseFinished`, first frees each voice whose sound has ended.
  void UpdateGains(bool releaseFinished = false);
  float Fading(const Voice& voice) const;
  void ReplaceLostDevice();
  void StopAll();

  World& world_;
  std::unique_ptr<AudioDevice> device_;
  std::shared_ptr<const SoundBank> bank_;
  std::unique_ptr<VoicePool> pool_;
  std::vector<int> clipIds_;
  std::vector<Voice> voices_;
  // The voices in use and their gains, gathered by UpdateGains.
  std::vector<VoiceGain> levels_;
  std::array<float, kSoundGroupCount> groupVolume_{1.0f, 0.8f, 0.35f};
  Vec3 listener_;
  // The store and its change count when the preferences were last read.
  const PreferenceStore* preferencesRead_ = nullptr;
  std::uint64_t preferencesChange_ = 0;
  Camera* camera_ = nullptr;
  std::uint64_t cameraSceneLoad_ = ~std::uint64_t{0};
  float masterVolume_ = kDefaultVolume;
  int peakVoices_ = 0;
  bool muted_ = false;
  bool paused_ = false;
};

}  // namespace eng
