#pragma once

// What the renderer draws, as plain data the game writes and a renderer reads (drawing itself
// lives elsewhere):
// - Material: a base colour plus named float and colour properties.
// - MeshRenderer: a primitive mesh (box, sphere, capsule, cylinder, cone, quad) with its own
//   material copy.
// - SpriteRenderer: a sprite with a tint and its own material copy.
// - Sprite: RGBA8 pixels decoded from PNG files, loaded as resources (a folder in name order).
// - Camera: field of view and clipping planes; Camera::Main finds the one tagged "MainCamera".

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

class ComponentRegistry;
class ResourceStore;

// Lets content name "MeshRenderer" (fields "mesh", "color", "floats", "colors"),
// "SpriteRenderer" ("sprite", "color", "pixelsPerUnit", "floats", "colors") and "Camera"
// ("fieldOfView", "nearClip", "farClip", "backgroundColor").
void RegisterRenderComponents(ComponentRegistry& registry);

// Lets the store load Sprite resources from ".png" files.
void RegisterRenderResources(ResourceStore& resources);

}  // namespace eng
