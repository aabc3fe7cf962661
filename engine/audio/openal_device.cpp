#include "engine/audio/openal_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/openal_library.h"

#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define GUNRUSH_AL_HAS_EXTENSIONS 1
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

struct OpenAlDevice::Handles {
  const OpenAlLibrary* al = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool canTellDisconnect = false;
#ifdef GUNRUSH_AL_HAS_EXTENSIONS
  LPALCRENDERSAMPLESSOFT render = nullptr;
#endif

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    if (context != nullptr) {
      if (al->alcGetCurrentContext() == context) al->alcMakeContextCurrent(nullptr);
      al->alcDestroyContext(context);
    }
    if (device != nullptr) al->alcCloseDevice(device);
  }
};

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Opening the default output on a machine without a sound card makes the sound library's own
// backends write a burst of messages to standard error before failing. When there is neither a
// sound server nor a playback device node, the answer is known without asking.
bool MayHaveOutput() {
  if (const char* drivers = std::getenv("ALSOFT_DRIVERS"); drivers != nullptr) return true;
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", error)) {
      return true;
    }
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}
#else
bool MayHaveOutput() { return true; }
#endif

// The engine is left-handed, OpenAL right-handed: mirror z.
void ToAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

std::array<ALfloat, 3> ToAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

#ifdef __EMSCRIPTEN__
// clang-format off
// The page's OpenAL (emscripten's `AL` object) answers a listener call by moving the Web Audio
// listener and then working every source's place out again, twice when both the position and
// the orientation change. Web Audio places sources against the listener by itself, and no
// source here has a velocity (so no Doppler shift): only sources relative to the listener
// move with it. This sets what alListenerfv would, the library's own record included, and
// recomputes just those sources. Returns 0 when there is no context or a value is not finite,
// where alListenerfv is left to say so.
EM_JS(int, MoveWebListener, (const float* at, const float* orientation, int moved, int turned), {
  var context = AL.currentCtx;
  if (!context) return 0;
  var values = HEAPF32.subarray(at >> 2, (at >> 2) + 3);
  var axes = HEAPF32.subarray(orientation >> 2, (orientation >> 2) + 6);
  if (!values.every(Number.isFinite) || !axes.every(Number.isFinite)) return 0;
  var record = context.listener;
  var heard = context.audioCtx.listener;
  if (moved) {
    for (var i = 0; i < 3; ++i) record.position[i] = values[i];
    if (heard.positionX) {
      heard.positionX.value = values[0];
      heard.positionY.value = values[1];
      heard.positionZ.value = values[2];
    } else {
      heard.setPosition(values[0], values[1], values[2]);
    }
  }
  if (turned) {
    for (var j = 0; j < 3; ++j) {
      record.direction[j] = axes[j];
      record.up[j] = axes[3 + j];
    }
    if (heard.forwardX) {
      heard.forwardX.value = axes[0];
      heard.forwardY.value = axes[1];
      heard.forwardZ.value = axes[2];
      heard.upX.value = axes[3];
      heard.upY.value = axes[4];
      heard.upZ.value = axes[5];
    } else {
      heard.setOrientation(axes[0], axes[1], axes[2], axes[3], axes[4], axes[5]);
    }
  }
  for (var id in context.sources) {
    var source = context.sources[id];
    if (source && source.relative) AL.updateSourceSpace(source);
  }
  return 1;
});
// clang-format on
#endif

#ifdef __EMSCRIPTEN__
// clang-format off
// The playback state of each listed source as alGetSourcei(AL_SOURCE_STATE) would report it (the
// library's own record, which its timer keeps up to date between frames), all in one call into
// the page instead of one call per source. Returns 0, writing nothing, when there is no context.
EM_JS(int, ReadWebSourceStates, (const unsigned* sources, int count, int* states), {
  var context = AL.currentCtx;
  if (!context) return 0;
  for (var i = 0; i < count; ++i) {
    var source = context.sources[HEAPU32[(sources >> 2) + i]];
    HEAP32[(states >> 2) + i] = source ? source.state : 0x1014;
  }
  return 1;
});
// clang-format on
#endif

#ifdef __EMSCRIPTEN__
// clang-format off
// Sets the gains of the listed sources as alSourcef(AL_GAIN) would, in one call into the page
// instead of one per source: a start ducks every voice playing, each a call of its own.
// Returns 0, setting nothing, when there is no context, a source is unknown or a gain is not a
// finite number of at least 0, where alSourcef is left to set them and say so.
EM_JS(int, SetWebSourceGains, (const unsigned* sources, const float* gains, int count), {
  var context = AL.currentCtx;
  if (!context) return 0;
  var found = [];
  for (var i = 0; i < count; ++i) {
    var source = context.sources[HEAPU32[(sources >> 2) + i]];
    var gain = HEAPF32[(gains >> 2) + i];
    if (!source || !Number.isFinite(gain) || gain < 0.0) return 0;
    found.push(source);
  }
  for (var j = 0; j < count; ++j) found[j].gain.gain.value = HEAPF32[(gains >> 2) + j];
  return 1;
});
// clang-format on
#endif

void SetAlListener(const OpenAlLibrary& al, const std::array<ALfloat, 3>& at,
                   const std::array<ALfloat, 6>& orientation, bool moved, bool turned) {
#ifdef __EMSCRIPTEN__
  if (MoveWebListener(at.data(), orientation.data(), moved ? 1 : 0, turned ? 1 : 0) != 0) return;
#endif
  if (moved) al.alListenerfv(AL_POSITION, at.data());
  if (turned) al.alListenerfv(AL_ORIENTATION, orientation.data());
}

}  // namespace

OpenAlDevice::OpenAlDevice(CreationKey, std::unique_ptr<Handles> handles, std::string name,
                           int voices)
    : handles_(std::move(handles)), name_(std::move(name)) {
  const OpenAlLibrary& al = *handles_->al;
  MakeCurrent();
  al.alDistanceModel(AL_NONE);
  sources_.resize(static_cast<std::size_t>(voices));
  al.alGenSources(voices, sources_.data());
  if (al.alGetError() != AL_NO_ERROR) {
    // Fewer voices than asked: keep the ones that can be made.
    sources_.clear();
    for (int i = 0; i < voices; ++i) {
      ALuint source = 0;
      al.alGenSources(1, &source);
      if (al.alGetError() != AL_NO_ERROR) break;
      sources_.push_back(source);
    }
  }
  for (const ALuint source : sources_) al.alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  sourceStates_.resize(sources_.size());
}

OpenAlDevice::~OpenAlDevice() {
  const OpenAlLibrary& al = *handles_->al;
  MakeCurrent();
  if (!sources_.empty()) {
    al.alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
    al.alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
  }
  if (!buffers_.empty()) al.alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenDefault(std::string& error, int voices) {
  if (!MayHaveOutput()) {
    error = "no sound card or sound server";
    return nullptr;
  }
  const OpenAlLibrary* library = OpenAlLibrary::Open(error);
  if (library == nullptr) return nullptr;
  const OpenAlLibrary& al = *library;
  auto handles = std::make_unique<Handles>();
  handles->al = library;
  handles->device = al.alcOpenDevice(nullptr);
  if (handles->device == nullptr) {
    error = "no sound output could be opened";
    return nullptr;
  }
  handles->context = al.alcCreateContext(handles->device, nullptr);
  if (handles->context == nullptr || al.alcMakeContextCurrent(handles->context) == ALC_FALSE) {
    error = "the sound output refused a mixing context";
    return nullptr;
  }
  handles->canTellDisconnect = al.alcIsExtensionPresent(handles->device, "ALC_EXT_disconnect");
  const ALCchar* deviceName = al.alcGetString(handles->device, ALC_DEVICE_SPECIFIER);
  std::string name = deviceName != nullptr ? deviceName : "OpenAL";
  return std::make_unique<OpenAlDevice>(CreationKey{}, std::move(handles), std::move(name), voices);
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenLoopback(int sampleRate, std::string& error,
                                                         int voices) {
#ifdef GUNRUSH_AL_HAS_EXTENSIONS
  const OpenAlLibrary* library = OpenAlLibrary::Open(error);
  if (library == nullptr) return nullptr;
  const OpenAlLibrary& al = *library;
  if (al.alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
    error = "this OpenAL has no loopback device";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      al.alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto handles = std::make_unique<Handles>();
  handles->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
      al.alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  handles->al = library;
  handles->loopback = true;
  handles->device = open != nullptr ? open(nullptr) : nullptr;
  if (handles->device == nullptr || handles->render == nullptr) {
    error = "the loopback device did not open";
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,           ALC_FREQUENCY,   sampleRate,
                               ALC_MONO_SOURCES,         voices,          0};
  handles->context = al.alcCreateContext(handles->device, attributes);
  if (handles->context == nullptr || al.alcMakeContextCurrent(handles->context) == ALC_FALSE) {
    error = "the loopback device refused a float stereo context";
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(CreationKey{}, std::move(handles), "loopback", voices);
#else
  (void)sampleRate;
  (void)voices;
  error = "this OpenAL has no loopback device";
  return nullptr;
#endif
}

void OpenAlDevice::MakeCurrent() const {
  const OpenAlLibrary& al = *handles_->al;
  if (al.alcGetCurrentContext() != handles_->context) al.alcMakeContextCurrent(handles_->context);
}

int OpenAlDevice::AddClip(const SoundClip& clip) {
  const OpenAlLibrary& al = *handles_->al;
  MakeCurrent();
  // A silent clip has no samples: its length of zeroes is uploaded.
  std::vector<std::int16_t> samples(clip.Frames());
  std::transform(clip.samples.begin(), clip.samples.end(), samples.begin(), [](float sample) {
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
  });
  ALuint buffer = 0;
  al.alGenBuffers(1, &buffer);
  al.alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                  static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip.sampleRate);
  buffers_.push_back(buffer);
  // The page's OpenAL makes a source's panner (a Web Audio node, slow to make) when the source
  // first gets a clip: given one now, while the game loads, no voice makes it in the middle of
  // a fight. The first start sets its own clip as before.
  if (buffers_.size() == 1) {
    for (const ALuint source : sources_) {
      al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    }
  }
  return static_cast<int>(buffers_.size()) - 1;
}

void OpenAlDevice::StartVoice(int voice, int clip, const VoiceSettings& settings) {
  const OpenAlLibrary& al = *handles_->al;
  MakeCurrent();
  const ALuint source = sources_[static_cast<std::size_t>(voice)];
  SourceState& state = StateOf(voice);
  if (!state.stopped) al.alSourceStop(source);
  const ALuint buffer = buffers_[static_cast<std::size_t>(clip)];
  const std::array<ALfloat, 3> position =
      settings.positional ? ToAl(settings.position) : std::array<ALfloat, 3>{};
  const bool relative = !settings.positional;
  if (!state.known || state.buffer != buffer)
    al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  if (!state.known || state.relative != relative) {
    al.alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
  }
  if (!state.known || state.position != position)
    al.alSourcefv(source, AL_POSITION, position.data());
  if (!state.known || state.gain != settings.gain) al.alSourcef(source, AL_GAIN, settings.gain);
  if (!state.known || state.loop != settings.loop) {
    al.alSourcei(source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
  }
  state = {buffer, settings.gain, position, relative, settings.loop, false, true};
  al.alSourcePlay(source);
  ForgetReadState(voice);
}

void OpenAlDevice::SetVoiceGain(int voice, float gain) {
  const OpenAlLibrary& al = *handles_->al;
  SourceState& state = StateOf(voice);
  if (state.known && state.gain == gain) return;
  MakeCurrent();
  al.alSourcef(sources_[static_cast<std::size_t>(voice)], AL_GAIN, gain);
  state.gain = gain;
}

void OpenAlDevice::SetVoiceGains(std::span<const VoiceGain> gains) {
  gainSources_.clear();
  gainValues_.clear();
  for (const VoiceGain& each : gains) {
    SourceState& state = StateOf(each.voice);
    if (state.known && state.gain == each.gain) continue;
    gainSources_.push_back(sources_[static_cast<std::size_t>(each.voice)]);
    gainValues_.push_back(each.gain);
    state.gain = each.gain;
  }
  if (gainSources_.empty()) return;
  MakeCurrent();
#ifdef __EMSCRIPTEN__
  if (SetWebSourceGains(gainSources_.data(), gainValues_.data(),
                        static_cast<int>(gainSources_.size())) != 0) {
    return;
  }
#endif
  const OpenAlLibrary& al = *handles_->al;
  for (std::size_t i = 0; i < gainSources_.size(); ++i) {
    al.alSourcef(gainSources_[i], AL_GAIN, gainValues_[i]);
  }
}

void OpenAlDevice::StopVoice(int voice) {
  const OpenAlLibrary& al = *handles_->al;
  SourceState& state = StateOf(voice);
  if (state.stopped) return;
  MakeCurrent();
  al.alSourceStop(sources_[static_cast<std::size_t>(voice)]);
  state.stopped = true;
  ForgetReadState(voice);
}

void OpenAlDevice::Advance(float /*seconds*/) {
#ifdef __EMSCRIPTEN__
  // The mixer asks after every voice in use right after this: one reading serves them all.
  hasReadStates_ = false;
  const bool anyMayPlay = std::any_of(sourceStates_.begin(), sourceStates_.end(),
                                      [](const SourceState& state) { return !state.stopped; });
  if (!anyMayPlay) return;
  MakeCurrent();
  readStates_.resize(sources_.size());
  hasReadStates_ = ReadWebSourceStates(sources_.data(), static_cast<int>(sources_.size()),
                                       readStates_.data()) != 0;
  readStateFresh_.assign(sources_.size(), hasReadStates_);
#endif
}

bool OpenAlDevice::IsVoicePlaying(int voice) {
  const OpenAlLibrary& al = *handles_->al;
  SourceState& state = StateOf(voice);
  if (state.stopped) return false;
  ALint playback = AL_STOPPED;
  const auto at = static_cast<std::size_t>(voice);
  if (hasReadStates_ && readStateFresh_[at]) {
    // Read in this frame's Advance, and good once: nothing of the library's runs in between.
    readStateFresh_[at] = false;
    playback = readStates_[at];
  } else {
    MakeCurrent();
    al.alGetSourcei(sources_[at], AL_SOURCE_STATE, &playback);
  }
  // Played to its end, a source stays stopped until it is started again.
  state.stopped = playback == AL_STOPPED || playback == AL_INITIAL;
  return !state.stopped;
}

void OpenAlDevice::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  const std::array<ALfloat, 3> at = ToAl(position);
  std::array<ALfloat, 6> orientation{};
  ToAl(forward, orientation.data());
  ToAl(up, orientation.data() + 3);
  // The camera mostly moves without turning: each part goes to the library only when it changed.
  const bool moved = !listenerSet_ || at != listenerPosition_;
  const bool turned = !listenerSet_ || orientation != listenerOrientation_;
  if (!moved && !turned) return;
  MakeCurrent();
  SetAlListener(*handles_->al, at, orientation, moved, turned);
  listenerPosition_ = at;
  listenerOrientation_ = orientation;
  listenerSet_ = true;
}

void OpenAlDevice::SetMasterGain(float gain) {
  const OpenAlLibrary& al = *handles_->al;
  if (masterGainSet_ && gain == masterGain_) return;
  MakeCurrent();
  al.alListenerf(AL_GAIN, gain);
  masterGain_ = gain;
  masterGainSet_ = true;
}

void OpenAlDevice::SetVoicePaused(int voice, bool paused) {
  const OpenAlLibrary& al = *handles_->al;
  if (StateOf(voice).stopped) return;
  MakeCurrent();
  const ALuint source = sources_[static_cast<std::size_t>(voice)];
  ALint state = AL_STOPPED;
  al.alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (paused && state == AL_PLAYING) al.alSourcePause(source);
  if (!paused && state == AL_PAUSED) al.alSourcePlay(source);
  ForgetReadState(voice);
}

void OpenAlDevice::ForgetReadState(int voice) {
  if (hasReadStates_) readStateFresh_[static_cast<std::size_t>(voice)] = false;
}

bool OpenAlDevice::IsLost() {
#ifdef GUNRUSH_AL_HAS_EXTENSIONS
  if (!handles_->canTellDisconnect) return false;
  ALCint connected = ALC_TRUE;
  handles_->al->alcGetIntegerv(handles_->device, ALC_CONNECTED, 1, &connected);
  return connected == ALC_FALSE;
#else
  return false;
#endif
}

bool OpenAlDevice::RenderLoopback(float* out, int frames) {
#ifdef GUNRUSH_AL_HAS_EXTENSIONS
  if (!handles_->loopback || handles_->render == nullptr) return false;
  MakeCurrent();
  handles_->render(handles_->device, out, frames);
  return true;
#else
  (void)out;
  (void)frames;
  return false;
#endif
}

}  // namespace eng
