/*
 * Decides which requested sounds get one of the device's limited voices and keeps those voices in
 * step with the game. Start loads the bank's clips into a device and sizes the voice pool and
 * voices_ to it; one voice number indexes all three. Play claims and starts a voice, while
 * FrameEnded follows preferences, clock and camera, sets the gains and frees finished voices.
 * SoundHandle pairs a voice with a generation, so a handle stops matching once its voice is given
 * to another sound.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <utility>

#include "engine/audio/silent_device.h"
#include "engine/platform/preference_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// A far sound ranks below the same sound near by: one point per this many units, at most
// kMostDistancePenalty points.
constexpr float kUnitsPerPriorityPoint = 3.0f;
// Reached at 90 units (30 times 3); farther sounds rank no lower.
constexpr int kMostDistancePenalty = 30;

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Start(std::unique_ptr<AudioDevice> device,
                        std::shared_ptr<const SoundBank> bank) {
  device_ = std::move(device);
  bank_ = std::move(bank);
  clipIds_.clear();
  if (device_ == nullptr || bank_ == nullptr) return;
  for (int i = 0; i < bank_->Count(); ++i) clipIds_.push_back(device_->AddClip(bank_->Clip(i)));
  pool_ = std::make_unique<VoicePool>(device_->VoiceCount());
  voices_.assign(static_cast<std::size_t>(pool_->Size()), Voice{});
  // A new device has its gain from nobody yet: the values are read again whatever they are.
  preferencesRead_ = nullptr;
  // Comes after the pool is built because a switch to muted makes SetMuted stop the voices in it.
  ReadPreferences();
  device_->SetMasterGain(muted_ ? 0.0f : masterVolume_);
}

SoundHandle AudioSystem::Play(std::string_view sound, const PlayOptions& options) {
  // Raised before any check, so listeners also hear of requests that are muted, unknown or refused
  // a voice.
  onPlayRequested.Raise(sound);
  if (device_ == nullptr || muted_) return {};
  const int index = bank_->Find(sound);
  if (index < 0) {
    world_.GetLog().WarningOnce("unknown-sound:" + std::string(sound),
                                "no sound named \"" + std::string(sound) + "\"");
    return {};
  }
  const SoundPatch& patch = bank_->Patch(index);
  Voice candidate;
  candidate.sound = index;
  candidate.positional = patch.positional;
  candidate.position = patch.positional ? options.position.value_or(listener_) : Vec3::Zero();
  // The cast drops the fraction: 20 units away is 6.67, which costs 6 points.
  const int penalty =
      patch.positional ? std::min(kMostDistancePenalty,
                                  static_cast<int>(Vec3::Distance(candidate.position, listener_) /
                                                   kUnitsPerPriorityPoint))
                       : 0;
  const int voice =
      pool_->Acquire({index, patch.limit, patch.priority + options.priorityBonus - penalty});
  if (voice < 0) return {};
  Voice& slot = voices_[static_cast<std::size_t>(voice)];
  device_->StopVoice(voice);
  // Outdates older handles to this voice: one that holds generation 4 no longer matches when the
  // slot moves to 5.
  candidate.generation = slot.generation + 1;
  candidate.paused = paused_ && patch.group != SoundGroup::kInterface;
  slot = candidate;
  VoiceSettings settings;
  settings.position = slot.position;
  settings.positional = slot.positional;
  settings.gain = GroupVolume(patch.group) * Fading(slot);
  settings.loop = patch.loop;
  device_->StartVoice(voice, clipIds_[static_cast<std::size_t>(index)], settings);
  // FollowClock acts only when the pause state changes, so a sound started during a pause has to
  // be paused here.
  if (slot.paused) device_->SetVoicePaused(voice, true);
  peakVoices_ = std::max(peakVoices_, pool_->InUseCount());
  // A burst of starts within one frame must not wait for the frame's end to be kept in bounds.
  UpdateGains();
  return {voice, slot.generation};
}

void AudioSystem::Stop(const SoundHandle& handle) {
  if (!IsPlaying(handle)) return;
  device_->StopVoice(handle.voice);
  pool_->Release(handle.voice);
}

// A voice that has played out still counts as playing until FrameEnded releases it.
bool AudioSystem::IsPlaying(const SoundHandle& handle) const {
  if (pool_ == nullptr || handle.voice < 0 || handle.voice >= pool_->Size()) return false;
  return pool_->InUse(handle.voice) &&
         voices_[static_cast<std::size_t>(handle.voice)].generation == handle.generation;
}

// Takes effect with the next UpdateGains, from Play or FrameEnded.
void AudioSystem::SetGroupVolume(SoundGroup group, float volume) {
  groupVolume_[static_cast<int>(group)] = std::clamp(volume, 0.0f, 1.0f);
}

// The listener must be moved before the gains, which fade by distance to it, and the device's time
// advanced before finished voices are looked for. A lost device is swapped last, once nothing else
// in the frame needs the old one.
void AudioSystem::FrameEnded() {
  if (device_ == nullptr) return;
  ReadPreferences();
  FollowClock();
  FollowCamera();
  device_->Advance(world_.GetTime().UnscaledDeltaTime());
  UpdateGains(/*releaseFinished=*/true);
  if (device_->IsLost()) ReplaceLostDevice();
}

void AudioSystem::SceneUnloaded() {
  camera_ = nullptr;
  // No real load count is expected to reach the largest value, so FollowCamera sees a mismatch and
  // looks the camera up again.
  cameraSceneLoad_ = ~std::uint64_t{0};
  // Loops belong to the scene that started them; one-shots may ring on into the next scene.
  if (pool_ == nullptr) return;
  for (int voice = 0; voice < pool_->Size(); ++voice) {
    const Voice& slot = voices_[static_cast<std::size_t>(voice)];
    if (pool_->InUse(voice) && bank_->Patch(slot.sound).loop) {
      device_->StopVoice(voice);
      pool_->Release(voice);
    }
  }
}

void AudioSystem::ReadPreferences() {
  const auto* preferences = world_.Service<PreferenceStore>();
  if (preferences == nullptr) return;
  // Only the store changes these values, and it counts its changes: most frames have none to read.
  if (preferences == preferencesRead_ && preferences->ChangeCount() == preferencesChange_) return;
  preferencesRead_ = preferences;
  preferencesChange_ = preferences->ChangeCount();
  masterVolume_ = std::clamp(preferences->GetFloat(kVolumeKey, kDefaultVolume), 0.0f, 1.0f);
  SetMuted(preferences->GetInt(kEnabledKey, 1) == 0);
  device_->SetMasterGain(muted_ ? 0.0f : masterVolume_);
}

void AudioSystem::SetMuted(bool muted) {
  // Only a change has an effect: muting drops the voices for good, and unmuting does not bring
  // them back.
  if (muted == muted_) return;
  muted_ = muted;
  if (muted_) StopAll();
}

void AudioSystem::FollowClock() {
  const bool paused = world_.GetTime().TimeScale() == 0.0f;
  if (paused == paused_) return;
  paused_ = paused;
  for (int voice = 0; voice < pool_->Size(); ++voice) {
    Voice& slot = voices_[static_cast<std::size_t>(voice)];
    if (!pool_->InUse(voice) || bank_->Patch(slot.sound).group == SoundGroup::kInterface) continue;
    slot.paused = paused_;
    device_->SetVoicePaused(voice, paused_);
  }
}

void AudioSystem::FollowCamera() {
  if (cameraSceneLoad_ != world_.SceneLoadCount()) {
    cameraSceneLoad_ = world_.SceneLoadCount();
    camera_ = Camera::Main(world_);
  }
  if (camera_ == nullptr) return;
  const Transform& view = camera_->GetTransform();
  listener_ = view.Position();
  device_->SetListener(listener_, view.Forward(), view.Rotation() * Vec3::Up());
}

float AudioSystem::Fading(const Voice& voice) const {
  if (!voice.positional) return 1.0f;
  const float distance = Vec3::Distance(voice.position, listener_);
  // Full level up to kNearDistance, then falling as its inverse: at twice that distance the gain
  // is 0.5, at four times 0.25.
  return distance <= kNearDistance ? 1.0f : kNearDistance / distance;
}

void AudioSystem::UpdateGains(bool releaseFinished) {
  // One pass over the pool frees the finished voices (when asked), finds the voices in use and
  // their levels before the duck; the duck then reaches only those.
  levels_.clear();
  float peakSum = 0.0f;
  const int voices = pool_->Size();
  for (int voice = 0; voice < voices; ++voice) {
    if (!pool_->InUse(voice)) continue;
    if (releaseFinished && !device_->IsVoicePlaying(voice)) {
      pool_->Release(voice);
      continue;
    }
    const Voice& slot = voices_[static_cast<std::size_t>(voice)];
    const SoundPatch& patch = bank_->Patch(slot.sound);
    const float group = GroupVolume(patch.group);
    const float fading = Fading(slot);
    // patch.gain counts toward the expected peak but is left out of the level sent to the device.
    peakSum += patch.gain * group * fading;
    levels_.push_back({voice, group * fading});
  }
  // Scales the voices alike when their sum exceeds the headroom: a sum of twice kHeadroom gives
  // 0.5, which brings it back to kHeadroom.
  const float duck = peakSum > kHeadroom ? kHeadroom / peakSum : 1.0f;
  for (VoiceGain& level : levels_) level.gain *= duck;
  device_->SetVoiceGains(levels_);
}

void AudioSystem::ReplaceLostDevice() {
  world_.GetLog().Warning("the sound output \"" + device_->Name() +
                          "\" went away; the game goes on without sound");
  // Keeps the old device's voice count, which must be read before Start replaces that device.
  auto silent = std::make_unique<SilentDevice>(device_->VoiceCount());
  for (int voice = 0; voice < pool_->Size(); ++voice) pool_->Release(voice);
  Start(std::move(silent), bank_);
}

void AudioSystem::StopAll() {
  for (int voice = 0; voice < pool_->Size(); ++voice) {
    if (!pool_->InUse(voice)) continue;
    device_->StopVoice(voice);
    pool_->Release(voice);
  }
}

}  // namespace eng
