#pragma once

// The platform module: what the game needs from the machine it runs on, independent of the
// window, page or headless run behind it.
//
// - Input (world.Module<Input>()): the axes "Horizontal" and "Vertical" in [-1, 1], combined from
//   the keyboard (KeyboardAxes, engine Key codes), an on-screen TouchJoystick, a GamepadStick
//   and ScriptedAxes for headless runs and tests.
// - Analytics: the AnalyticsClient interface with ordered AnalyticsParameters; the built-in
//   FileAnalyticsClient writes one JSON line per report under the user's state folder; an
//   HttpAnalyticsClient posts to a collector through a transport the web build supplies;
//   AnalyticsSettings and MakeAnalyticsClient choose between them; MemoryAnalyticsClient keeps
//   reports in memory.
// - The social platform: the SocialPlatform interface and its StandInSocialPlatform, which
//   initialises at once and forwards the backends' visibility changes.
// - PlatformServices (world.Module<PlatformServices>()): the installed analytics client and
//   social platform.
// - PreferenceStore: the persistent key-value store.
// - WindowEvent and InputRouter: a backend's events (keys, typed text, pointers, visibility,
//   resizes) delivered to the widgets, the input axes and the social platform the same way for
//   every backend; TouchJoystickLayout places the joystick on a screen. FramePacer paces a
//   window's loop to the target frame rate. AdaptiveResolution lowers the drawing buffer's
//   pixel ratio while frames miss their budget, and raises it again when they have room.

#include "engine/platform/adaptive_resolution.h"
#include "engine/platform/analytics_client.h"
#include "engine/platform/analytics_line.h"
#include "engine/platform/analytics_settings.h"
#include "engine/platform/file_analytics_client.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/gamepad_stick.h"
#include "engine/platform/http_analytics_client.h"
#include "engine/platform/input.h"
#include "engine/platform/input_router.h"
#include "engine/platform/json_text.h"
#include "engine/platform/key.h"
#include "engine/platform/keyboard_axes.h"
#include "engine/platform/memory_analytics_client.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/scripted_axes.h"
#include "engine/platform/social_platform.h"
#include "engine/platform/stand_in_social_platform.h"
#include "engine/platform/touch_joystick.h"
#include "engine/platform/window_event.h"
