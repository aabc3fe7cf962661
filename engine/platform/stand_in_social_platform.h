#pragma once

#include "engine/platform/social_platform.h"

namespace eng {

// The social platform where there is none (desktop, headless, tests): Initialize finishes at
// once, inside the call, and forwards visibility changes the backends report.
class StandInSocialPlatform final : public SocialPlatform {
 public:
  // failInitialization: Initialize still calls back but IsInitialized stays false, as a portal
  // SDK that failed to load would; for testing the game's failure path.
  explicit StandInSocialPlatform(bool failInitialization = false)
      : failInitialization_(failInitialization) {}

  bool IsInitialized() const override { return isInitialized_; }
  void Initialize(InitializedCallback onInitialized,
                  VisibilityCallback onVisibilityChanged) override;
  void ActivateApp() override { ++activationCount_; }
  // Reports made before Initialize are remembered as the current state but reach no callback.
  void NotifyVisibility(bool shown) override;

  bool IsShown() const { return isShown_; }
  int ActivationCount() const { return activationCount_; }
  int InitializeCount() const { return initializeCount_; }

 private:
  VisibilityCallback onVisibilityChanged_;
  bool failInitialization_;
  bool isInitialized_ = false;
  bool isShown_ = true;
  int activationCount_ = 0;
  int initializeCount_ = 0;
};

}  // namespace eng
