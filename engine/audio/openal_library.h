#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace eng {

// Every entry point the sound device calls, by its library name.
#define GUNRUSH_OPENAL_ENTRY_POINTS(X) \
  X(alBufferData)                      \
  X(alDeleteBuffers)                   \
  X(alDeleteSources)                   \
  X(alDistanceModel)                   \
  X(alGenBuffers)                      \
  X(alGenSources)                      \
  X(alGetError)                        \
  X(alGetSourcei)                      \
  X(alListenerf)                       \
  X(alListenerfv)                      \
  X(alSourcePause)                     \
  X(alSourcePlay)                      \
  X(alSourceStop)                      \
  X(alSourceStopv)                     \
  X(alSourcef)                         \
  X(alSourcefv)                        \
  X(alSourcei)                         \
  X(alcCloseDevice)                    \
  X(alcCreateContext)                  \
  X(alcDestroyContext)                 \
  X(alcGetCurrentContext)              \
  X(alcGetIntegerv)                    \
  X(alcGetProcAddress)                 \
  X(alcGetString)                      \
  X(alcIsExtensionPresent)             \
  X(alcMakeContextCurrent)             \
  X(alcOpenDevice)

// The sound library's functions, reached through this table. On the desktop the library is
// opened the first time a device is asked for rather than linked: most runs never open a device
// (headless play, tools), and a linked library with its own dependencies costs every process
// its loading and symbol binding before main. On the page, emscripten's own library is linked
// and the table holds its functions.
struct OpenAlLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a declared name, not an expression.
#define GUNRUSH_OPENAL_DECLARE(name) decltype(&::name) name = nullptr;
  GUNRUSH_OPENAL_ENTRY_POINTS(GUNRUSH_OPENAL_DECLARE)
#undef GUNRUSH_OPENAL_DECLARE

  // The library, opened once per process and kept open; null, with the reason in `error`, when
  // it is not installed or lacks an entry point.
  static const OpenAlLibrary* Open(std::string& error);
};

}  // namespace eng
