#pragma once

// Content: scenes, templates and settings read from JSON files into objects.
//
// - ComponentRegistry: the component types content files may name, with their authored fields
//   (each module registers its own; FieldCodec says which JSON each C++ field type accepts).
// - ContentLoader: builds a scene under a world's scene root, builds template trees, reads
//   settings.json; Install() makes it a world's scene builder and its template loader, so
//   world.LoadScene("Main") and world.Resources().Load<GameObject>("Particles/SmokePuff") work.
// The file format is described in content_loader.h and in content/README.md.

#include "engine/content/component_registry.h"
#include "engine/content/content_loader.h"
#include "engine/content/content_settings.h"
#include "engine/content/field_codec.h"
