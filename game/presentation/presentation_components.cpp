#include "game/presentation/presentation_components.h"

#include "engine/content/component_registry.h"
#include "game/presentation/camera_player.h"
#include "game/presentation/hp_viewer.h"

namespace gunrush {

void RegisterPresentationComponents(eng::ComponentRegistry& registry) {
  registry.Register<CameraPlayer>("CameraPlayer");
  registry.Register<HpViewer>("HpViewer");
}

}  // namespace gunrush
