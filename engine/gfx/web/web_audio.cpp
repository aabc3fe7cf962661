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
  // Making the Web Audio node that plays a clip is the largest part of what starting a sound
  // costs in the page (more than OpenAL's own bookkeeping for it), and the game starts sounds in
  // the middle of its frames. A fresh node has no state tied to when it was
  // made, so each context keeps a few made ahead, between frames, and its createBufferSource
  // (which the page's OpenAL calls at each start) hands one of those out: what plays and when
  // stays the same. The stock is refilled by a task of its own after the frame that drew on it
  // (an idle callback comes too late on a busy phone), and holds more than a frame of shooting
  // starts; an empty one makes a node at once, as before.
  var kReadyNodes = 12;
  var nodeCounts = {ready: 0, made: 0};
  var keepNodesReady = function(context) {
    var audioCtx = context.audioCtx;
    if (audioCtx.gunrushReadyNodes) return;
    var make = audioCtx.createBufferSource;
    var ready = [];
    var refillAsked = false;
    var refill = function() {
      refillAsked = false;
      while (ready.length < kReadyNodes) ready.push(make.call(audioCtx));
    };
    audioCtx.gunrushReadyNodes = ready;
    audioCtx.createBufferSource = function() {
      if (!refillAsked) {
        refillAsked = true;
        setTimeout(refill, 0);
      }
      if (ready.length > 0) {
        ++nodeCounts.ready;
        return ready.pop();
      }
      ++nodeCounts.made;
      return make.call(audioCtx);
    };
    refill();
  };
  contexts().forEach(keepNodesReady);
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
    return {state: context.audioCtx.state, peak: peak, readyNodes: nodeCounts.ready,
            madeNodes: nodeCounts.made};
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
