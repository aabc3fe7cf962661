/*
 * Declares the one call that registers the audio components.
 */
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

void RegisterAudioComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
