#pragma once

// The browser backend (built only by the web preset, into the page's program):
// - WebCanvas: the page's canvas with a WebGL 2 context, sized to the device pixel ratio.
// - PageEvents: touches, the mouse, keys and visibility changes as WindowEvents.
// - TextEntryBox: the page's text box over a focused input field, for a phone's keyboard.
// - LocalStorage (prefixed keys, base64 for bytes) and StoredFile, which keeps a file of the
//   in-memory file system there (the preference file).
// - WebAnalyticsClient: report lines to the console and local storage, and to a collector with
//   fetch (FetchTransport).
// - RunMainLoop: the browser's animation frames as the game's frames; MarkPageReady and
//   ShowPageMessage for the page around the canvas.
// - InstallWebAudio: sound resumed at the first gesture, and its test hooks.

#include "engine/gfx/web/fetch_transport.h"
#include "engine/gfx/web/local_storage.h"
#include "engine/gfx/web/main_loop.h"
#include "engine/gfx/web/page_events.h"
#include "engine/gfx/web/page_status.h"
#include "engine/gfx/web/stored_file.h"
#include "engine/gfx/web/text_entry_box.h"
#include "engine/gfx/web/web_analytics_client.h"
#include "engine/gfx/web/web_audio.h"
#include "engine/gfx/web/web_canvas.h"
