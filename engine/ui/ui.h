#pragma once

// The widget kit: canvases on the screen or in the world, layout rectangles, text labels, images,
// buttons and one-line text inputs, all components on scene objects, and the UiSystem module that
// delivers pointers and keyboard text to them. The renderer reads the widgets' state and
// rectangles; nothing here draws.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen_insets.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
