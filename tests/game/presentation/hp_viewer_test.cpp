/*
 * Runs a health bar in a headless world and checks its scale, place and facing against one camera
 * and one stub fighter. The fixture wires the three together, then each test moves the fighter,
 * the camera or the bar, steps frames and reads the bar's transform. The number of frames matters:
 * a frame scales the bar by the distance from where it stood before that frame, so a moved fighter
 * shows in the position after one frame and in the scale after two.
 */
#include "game/presentation/hp_viewer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/fixtures/stub_fighter.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

// A main camera at (0, 4.5, 0) looking along +z, a fighter and its bar, already gathered under
// "HP" and bound, as the match manager leaves them.
class HpViewerTest : public ::testing::Test {
 protected:
  HpViewerTest() : world_(log_) {
    world_.GetTime().SetTargetFrameRate(100);
    camera_ = &world_.CreateObject("Main Camera");
    camera_->SetTag(std::string(eng::Camera::kMainCameraTag));
    camera_->AddComponent<eng::Camera>();
    camera_->GetTransform().SetPosition({0, 4.5f, 0});
    fighterObject_ = &world_.CreateObject("Bot");
    fighter_ = &fighterObject_->AddComponent<fixtures::StubFighter>();
    fighter_->mortal = true;
    eng::GameObject& hp = world_.CreateObject("HP");
    barObject_ = &world_.CreateObject("HpBar", &hp.GetTransform());
    bar_ = &barObject_->AddComponent<HpViewer>();
    bar_->player = fighter_;
  }

  eng::Transform& Bar() const { return barObject_->GetTransform(); }
  void PlaceFighter(const eng::Vec3& position) {
    fighterObject_->GetTransform().SetPosition(position);
  }

  // Declaration order counts here: log_ writes into logText_ and world_ is built from log_, so
  // each must be constructed before the member that uses it.
  std::ostringstream logText_;
  eng::Log log_{logText_};
  eng::World world_;
  eng::GameObject* camera_;
  eng::GameObject* fighterObject_;
  fixtures::StubFighter* fighter_;
  eng::GameObject* barObject_;
  HpViewer* bar_;
};

TEST_F(HpViewerTest, ScaleGrowsWithTheCameraDistanceBetweenItsBounds) {
  struct Row {
    float distance, scale;
  };
  // The rows follow distance / 25 held between 1.1 and 3. 20 gives 0.8 and is raised to 1.1, 27.5
  // gives exactly 1.1, 50 gives 2, and 100 gives 4 and is cut to 3.
  const Row rows[] = {{5, 1.1f},  {20, 1.1f}, {27.5f, 1.1f}, {30, 1.2f},
                      {50, 2.0f}, {75, 3.0f}, {100, 3.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    // The bar's height above the fighter equals the camera's, so the distance is along z alone.
    PlaceFighter({0, 0, row.distance});
    world_.HeadlessFrame();
    // The first frame only brings the bar over the fighter; this one measures from there.
    world_.HeadlessFrame();
    EXPECT_NEAR(Bar().LocalScale().x, row.scale, 1e-4f);
    EXPECT_EQ(Bar().LocalScale().y, Bar().LocalScale().x);
    EXPECT_EQ(Bar().LocalScale().z, Bar().LocalScale().x);
  }
}

TEST_F(HpViewerTest, DistanceIsMeasuredWhereThePreviousFrameLeftTheBar) {
  // The bar starts 50 units from the camera while its fighter is at 100. The first frame therefore
  // scales for 50 (2.0) and the second for 100 (4, cut to 3.0).
  Bar().SetPosition({0, 4.5f, 50});
  PlaceFighter({0, 0, 100});
  world_.HeadlessFrame();
  EXPECT_NEAR(Bar().LocalScale().x, 2.0f, 1e-4f);
  world_.HeadlessFrame();
  EXPECT_NEAR(Bar().LocalScale().x, 3.0f, 1e-4f);
}

TEST_F(HpViewerTest, SitsAboveTheFighterWhateverItsTurnAndFacesTheCamera) {
  const eng::Vec3 places[] = {{10, 0, 30}, {-12, 3, 8}, {0, -2, -20}};
  float yaw = 0;
  for (const eng::Vec3& place : places) {
    SCOPED_TRACE(place.x);
    yaw += 70;
    // The pitch and roll make the fighter's own up axis lean, so an offset taken along that axis
    // would miss the expected point straight above it.
    fighterObject_->GetTransform().SetPositionAndRotation(place, eng::Quat::Euler(10, yaw, 25));
    camera_->GetTransform().Translate({3, 1, -2});
    world_.HeadlessFrame();
    const eng::Vec3 expected = place + eng::Vec3(0, HpViewer::kHeightAbove, 0);
    EXPECT_NEAR(eng::Vec3::Distance(Bar().Position(), expected), 0.0f, 1e-4f);
    const eng::Vec3 toCamera = (camera_->GetTransform().Position() - expected).Normalized();
    EXPECT_NEAR(eng::Vec3::Dot(Bar().Forward(), toCamera), 1.0f, 1e-4f);
    // Upright: the bar's right axis stays level.
    EXPECT_NEAR(Bar().Right().y, 0.0f, 1e-4f);
  }
}

TEST_F(HpViewerTest, TheMatchManagersCameraIsTheOneThatCounts) {
  // Switched off: only its creation step (which takes the main camera) runs.
  GameManager& manager = world_.CreateObject("Match").AddComponent<GameManager>();
  manager.SetEnabled(false);
  eng::GameObject& other = world_.CreateObject("Other Camera");
  other.GetTransform().SetPosition({30, 4.5f, 0});
  // This camera has no main camera tag, so the bar can reach it only through the manager. From the
  // main camera the scale would be 40 / 25 = 1.6 instead of 2.0.
  manager.cam = &other.AddComponent<eng::Camera>();
  PlaceFighter({0, 0, 40});
  world_.HeadlessFrame();
  world_.HeadlessFrame();
  // 50 units from the other camera, 40 from the main one.
  EXPECT_NEAR(Bar().LocalScale().x, 2.0f, 1e-4f);
  const eng::Vec3 toOther = (eng::Vec3(30, 4.5f, 0) - Bar().Position()).Normalized();
  EXPECT_NEAR(eng::Vec3::Dot(Bar().Forward(), toOther), 1.0f, 1e-4f);
}

TEST_F(HpViewerTest, AnUnboundBarStaysWhereItIs) {
  bar_->player = nullptr;
  Bar().SetPosition({1, 2, 3});
  world_.HeadlessFrame();
  EXPECT_NEAR(eng::Vec3::Distance(Bar().Position(), {1, 2, 3}), 0.0f, 1e-6f);
  // 1.0 lies below the 1.1 minimum, so it shows that scaling was skipped altogether, not merely
  // held at its bound.
  EXPECT_EQ(Bar().LocalScale().x, 1.0f);
}

}  // namespace
}  // namespace gunrush
