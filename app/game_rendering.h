#pragma once

#include <cstdint>

#include "engine/gfx/scene_renderer.h"

namespace gunrush {

// Ground and ramps: the collision layer fighters stand on.
inline constexpr std::uint32_t kGroundLayers = std::uint32_t{1} << 0;

// The renderer as the game uses it, in a window, a screenshot or a benchmark: the fighters'
// shadows fall only on the ground and ramps, so the shadow rays never test bullets or fighters.
inline eng::gl::SceneRendererOptions GameRendering(
    eng::gl::ShaderDialect dialect = eng::gl::ShaderDialect::kEs300) {
  eng::gl::SceneRendererOptions options;
  options.dialect = dialect;
  options.shadowGroundMask = kGroundLayers;
  return options;
}

}  // namespace gunrush
