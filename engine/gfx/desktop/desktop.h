#pragma once

// The desktop backend (library gunrush_desktop, built on GLFW):
// - DesktopWindow: a resizable window with an OpenGL ES 3.0 context (desktop GL 3.3 core where
//   ES is missing), reporting keys, typed characters, the mouse as pointer 0, focus and
//   minimising as WindowEvents, and the first gamepad's left stick.
// - RunWindowLoop: events through an InputRouter, the world's frame on real time paced to its
//   target frame rate, a SceneRenderer frame, a swap.

#include "engine/gfx/desktop/desktop_window.h"
#include "engine/gfx/desktop/window_loop.h"
