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
  // the middle of its frames. A fresh node has no state tied to when it was made, so each context
  // keeps a few made ahead, between frames, and its createBufferSource (which the page's OpenAL
  // calls at each start) hands one of those out: what plays and when stays the same. The stock
  // holds more than a frame of shooting starts and is topped up by the timer OpenAL already runs
  // for each context every 25 ms (AL.scheduleContextAudio), since asking for a task of its own at
  // each start cost more than the node; an empty stock makes a node at once, as before.
  //
  // Next in a start's cost come joining the node to its source's gain (the browser waits for the
  // audio thread's lock on the graph for that, which can take long while it mixes) and the first
  // look at its rate parameter (the browser makes that parameter's script object then). So each
  // source also has one node of its own, already joined to its gain and with its parameter looked
  // at. The start joins the two again, which the browser would ignore for a pair already joined;
  // the node answers that call itself, without the lock. An unstarted node plays nothing. Which
  // source a node is for is known while OpenAL schedules that source's clip
  // (AL.scheduleSourceAudio), the only place it asks for nodes.
  var kReadyNodes = 12;
  var nodeCounts = {ready: 0, made: 0};
  var scheduling = null;
  var keepNodesReady = function(context) {
    var audioCtx = context.audioCtx;
    if (audioCtx.gunrushTopUp) return;
    var make = audioCtx.createBufferSource;
    var makeReady = function() {
      var node = make.call(audioCtx);
      node.playbackRate;
      return node;
    };
    var alreadyJoined = function(node, gain) {
      var join = node.connect;
      node.connect = function(target) {
        if (target === gain && arguments.length === 1) return target;
        return join.apply(node, arguments);
      };
    };
    var ready = [];
    // By source id: {gain, node}. The gain tells a source from a later one given the same id.
    var joined = {};
    audioCtx.gunrushTopUp = function() {
      while (ready.length < kReadyNodes) ready.push(makeReady());
      for (var id in context.sources) {
        var source = context.sources[id];
        var own = joined[id];
        if (!source || (own && own.gain === source.gain)) continue;
        var node = makeReady();
        node.connect(source.gain);
        alreadyJoined(node, source.gain);
        joined[id] = {gain: source.gain, node: node};
      }
    };
    audioCtx.createBufferSource = function() {
      var source = scheduling;
      var own = source && source.context === context ? joined[source.id] : null;
      if (own && own.gain === source.gain) {
        delete joined[source.id];
        ++nodeCounts.ready;
        return own.node;
      }
      if (ready.length > 0) {
        ++nodeCounts.ready;
        return ready.pop();
      }
      ++nodeCounts.made;
      return make.call(audioCtx);
    };
    audioCtx.gunrushTopUp();
  };
  contexts().forEach(keepNodesReady);
  var topUpAll = function() {
    contexts().forEach(function(context) {
      if (context.audioCtx.gunrushTopUp) context.audioCtx.gunrushTopUp();
    });
  };
  if (typeof AL !== 'undefined' && typeof AL.scheduleSourceAudio === 'function') {
    var scheduleSource = AL.scheduleSourceAudio;
    AL.scheduleSourceAudio = function(source, lookahead) {
      scheduling = source;
      try {
        scheduleSource(source, lookahead);
      } finally {
        scheduling = null;
      }
    };
  }
  if (typeof AL !== 'undefined' && typeof AL.scheduleContextAudio === 'function') {
    var schedule = AL.scheduleContextAudio;
    AL.scheduleContextAudio = function(context) {
      schedule(context);
      if (context.audioCtx.gunrushTopUp) context.audioCtx.gunrushTopUp();
    };
  } else {
    setInterval(topUpAll, 25);
  }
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
