#pragma once

#include <functional>

namespace eng {

// The social platform the game runs inside (a portal's SDK on the web; a stand-in elsewhere).
//
// The callbacks handed to Initialize outlive the scene that handed them over: a platform lives
// as long as the app, while the component that initialised it is gone at the next scene load.
// They must therefore capture only what lives as long as the platform, such as the world, never
// a scene component. Both run on the main thread.
class SocialPlatform {
 public:
  using InitializedCallback = std::function<void()>;
  // shown: false when the game is hidden, minimised or loses focus; true when shown again.
  using VisibilityCallback = std::function<void(bool shown)>;

  virtual ~SocialPlatform() = default;

  virtual bool IsInitialized() const = 0;
  // Starts the platform; onInitialized runs once start-up has finished, successfully or not
  // (ask IsInitialized). Visibility changes from then on go to onVisibilityChanged. Calling it
  // again replaces both callbacks.
  virtual void Initialize(InitializedCallback onInitialized,
                          VisibilityCallback onVisibilityChanged) = 0;
  // The app came to the front again (a new match scene while the platform is already running).
  virtual void ActivateApp() = 0;

  // Called by the platform backends when the window or page is hidden or shown. Only changes
  // reach the visibility callback: hidden and then minimised is one report.
  virtual void NotifyVisibility(bool shown) = 0;
};

}  // namespace eng
