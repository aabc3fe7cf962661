/*
 * Connects animators to content: one function registers the component and its authored field, the
 * other gives the resource store a loader that reads a whole file and parses it into a controller,
 * answering null with a message in `error` on failure.
 */
#include "engine/animation/animation.h"

#include <fstream>
#include <iterator>
#include <string>

#include "engine/content/component_registry.h"
#include "engine/scene/resource_store.h"

namespace eng {

void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator").Field("controller", &Animator::controllerPath);
}

void RegisterAnimationResources(ResourceStore& resources) {
  resources.RegisterLoader<AnimatorController>(
      ".json",
      [](const std::filesystem::path& file,
         std::string& error) -> std::shared_ptr<AnimatorController> {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
          error = "cannot open the file";
          return nullptr;
        }
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        auto controller = std::make_shared<AnimatorController>();
        // Animator warnings quote this name and build their once-only keys from it.
        controller->name = file.string();
        if (!ParseAnimatorController(text, *controller, error)) return nullptr;
        return controller;
      });
}

}  // namespace eng
