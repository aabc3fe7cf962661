/*
 * Checks that the camera keeps its distance to the character, slides along its view when zooming,
 * and stays put when there is no character. The fixture runs one frame to let the camera start,
 * then records the offset and rotation the tests compare with. Zooms advance by frame time, so the
 * expected distances depend on the frame rate set and the number of frames run.
 */
#include "game/presentation/camera_player.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/scene/world.h"

namespace gunrush {
namespace {

void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A character and a camera authored above and behind it, looking down at 50 degrees and turned
// 30 degrees, at 100 frames per second.
class CameraPlayerTest : public ::testing::Test {
 protected:
  CameraPlayerTest() : world_(log_) {
    // A frame lasts 0.01 s, which makes the zoom fraction grow by 0.03 per frame.
    world_.GetTime().SetTargetFrameRate(100);
    player_ = &world_.CreateObject("Player");
    player_->GetTransform().SetPosition({2, 0, 3});
    camera_ = &world_.CreateObject("Main Camera");
    camera_->GetTransform().SetPositionAndRotation({-3, 12, -8}, eng::Quat::Euler(50, 30, 0));
    follow_ = &camera_->AddComponent<CameraPlayer>();
    // Both objects must stand at their places before this frame, in which the camera starts
    // following.
    world_.HeadlessFrame();
    startOffset_ = Offset();
    rotation_ = camera_->GetTransform().Rotation();
  }

  // Points from the camera to the character, so it changes opposite to the camera's own movement.
  eng::Vec3 Offset() const {
    return player_->GetTransform().Position() - camera_->GetTransform().Position();
  }
  eng::Vec3 CameraPosition() const { return camera_->GetTransform().Position(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.HeadlessFrame();
  }

  std::ostringstream logText_;
  eng::Log log_{logText_};
  eng::World world_;
  eng::GameObject* player_;
  eng::GameObject* camera_;
  CameraPlayer* follow_;
  eng::Vec3 startOffset_;
  eng::Quat rotation_;
};

TEST_F(CameraPlayerTest, FollowsAtTheAuthoredOffsetAndNeverTurns) {
  ExpectNear(startOffset_, {5, -12, 11});
  EXPECT_EQ(follow_->player.Get(), player_);
  // The last position is repeated to cover a frame in which the character stands still.
  const eng::Vec3 path[] = {{2, 0, 4}, {10, 1, -3}, {-7, 0.5f, 20}, {-7, 0.5f, 20}};
  for (const eng::Vec3& position : path) {
    player_->GetTransform().SetPosition(position);
    world_.HeadlessFrame();
    ExpectNear(Offset(), startOffset_);
    EXPECT_FLOAT_EQ(eng::Quat::Dot(camera_->GetTransform().Rotation(), rotation_), 1.0f);
  }
}

TEST_F(CameraPlayerTest, ZoomsMoveAboutThreeAndAHalfUnitsAlongTheViewOverAThirdOfASecond) {
  struct Row {
    const char* name;
    bool zoomIn;
    float direction;  // along the camera's forward axis
  };
  // ZoomIn moves the camera against its forward axis and ZoomOut along it.
  const Row rows[] = {{"in", true, -1.0f}, {"out", false, 1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const eng::Vec3 forward = camera_->GetTransform().Forward();
    // Taken anew for each row, since the second zoom starts where the first one ended.
    const eng::Vec3 before = CameraPosition();
    if (row.zoomIn) {
      follow_->ZoomIn();
    } else {
      follow_->ZoomOut();
    }
    // Each frame adds 0.03 to the fraction; the camera shows the fraction of the frame before.
    Frames(30);
    const eng::Vec3 midway = CameraPosition() - before;
    // After 30 frames the fraction of frame 29 shows: 29 x 0.03 = 0.87, or 3.045 units.
    ExpectNear(midway, forward * (row.direction * CameraPlayer::kZoomVolume * 0.87f), 1e-3f);
    Frames(10);
    // The last fraction below 1 is 0.99: the zoom stops just short of 3.5 units.
    const eng::Vec3 moved = CameraPosition() - before;
    ExpectNear(moved, forward * (row.direction * CameraPlayer::kZoomVolume * 0.99f), 1e-3f);
    // More frames must not move the camera once the zoom has ended.
    Frames(20);
    ExpectNear(CameraPosition() - before, moved);
  }
}

TEST_F(CameraPlayerTest, ZoomOutAfterZoomInReturnsOnlyAtTheSameFrameRate) {
  const eng::Vec3 forward = camera_->GetTransform().Forward();
  follow_->ZoomIn();
  Frames(50);
  follow_->ZoomOut();
  Frames(50);
  // Both zooms covered 3.5 x 0.99 = 3.465 units, so they cancel out.
  ExpectNear(Offset(), startOffset_, 1e-3f);

  // At 40 frames per second the fraction grows by 0.075 and stops at 0.975, not 0.99.
  follow_->ZoomIn();
  Frames(50);
  world_.GetTime().SetTargetFrameRate(40);
  follow_->ZoomOut();
  // Moving the character during the zoom shows that following goes on meanwhile; only the offset
  // is compared.
  player_->GetTransform().SetPosition({40, 0, 40});
  Frames(50);
  // The way back is 3.4125 units against 3.465 before, which leaves the offset 0.0525 units off
  // along the view.
  ExpectNear(Offset(), startOffset_ + forward * (3.5f * (0.99f - 0.975f)), 1e-3f);
}

TEST_F(CameraPlayerTest, WithoutACharacterTheCameraStaysAndOneErrorIsLogged) {
  std::ostringstream text;
  eng::Log log(text);
  eng::World world(log);
  eng::GameObject& camera = world.CreateObject("Main Camera");
  camera.GetTransform().SetPosition({1, 2, 3});
  camera.AddComponent<CameraPlayer>();
  world.HeadlessFrame();
  // A second frame would log the error again if it were reported per frame.
  world.HeadlessFrame();
  ExpectNear(camera.GetTransform().Position(), {1, 2, 3});
  EXPECT_EQ(log.ErrorCount(), 1);
}

}  // namespace
}  // namespace gunrush
