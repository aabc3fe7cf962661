#include "engine/gfx/web/web_audio.h"

#include <emscripten.h>

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

extern "C" {
EMSCRIPTEN_KEEPALIVE void gunrush_debug_play_sound(void* world, const char* name) {
  if (auto* audio = static_cast<eng::World*>(world)->FindModule<eng::AudioSystem>()) {
    audio->Play(name);
  }
}
}

namespace eng::web {
namespace {

// `AL` is emscripten's OpenAL library object; each context holds its Web Audio context and the
// gain node every source ends in.
// clang-format off
EM_JS(void, InstallAudioHooks, (void* world), {
  var contexts = function() {
    var found = [];
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        if (AL.contexts[id] && AL.contexts[id].audioCtx) found.push(AL.contexts[id]);
      }
    }
    return found;
  };
  var resume = function() {
    contexts().forEach(function(context) {
      if (context.audioCtx.state !== 'running') context.audioCtx.resume();
    });
  };
  ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown', 'click'].forEach(
      function(type) { document.addEventListener(type, resume, true); });
  var analyser = null;
  Module.gunrushAudio = function() {
    var context = contexts()[0];
    if (!context) return {state: 'none', peak: 0};
    if (!analyser) {
      analyser = context.audioCtx.createAnalyser();
      analyser.fftSize = 2048;
      context.gain.connect(analyser);
    }
    var samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    var peak = 0;
    for (var i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
    return {state: context.audioCtx.state, peak: peak};
  };
  Module.gunrushSuspendAudio = function() {
    contexts().forEach(function(context) { context.audioCtx.suspend(); });
  };
  Module.gunrushPlaySound = function(name) {
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    _gunrush_debug_play_sound(world, text);
    _free(text);
  };
});
// clang-format on

}  // namespace

void InstallWebAudio(World& world) { InstallAudioHooks(&world); }

}  // namespace eng::web
