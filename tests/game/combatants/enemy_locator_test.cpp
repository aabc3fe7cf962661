/*
 * Tests which physics contacts make an EnemyLocator raise EnemyDetection, and how often. The
 * fixture builds a trigger box with a locator and counts the detections; the tests teleport tagged
 * bodies in and out and run enough frames for the physics steps to notice. Further cases switch
 * the sensor off and on, let a foreign sensor overlap the locator's own body, and use whole
 * fighters to show that a fighter does not detect itself.
 */
#include "game/combatants/enemy_locator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/fixtures/fighter_fixture.h"

namespace gunrush {
namespace {

// A static sensor volume around the origin and a visitor: a small body the test teleports in
// and out of it.
class EnemyLocatorTest : public ::testing::Test {
 protected:
  EnemyLocatorTest() : world_(log_) {
    world_.GetTime().SetTargetFrameRate(100);
    sensor_ = &world_.CreateObject("Sensor");
    auto& volume = sensor_->AddComponent<eng::BoxCollider>();
    volume.SetSize({4, 4, 4});
    volume.SetTrigger(true);
    locator_ = &sensor_->AddComponent<EnemyLocator>();
    locator_->EnemyDetection.Subscribe([this] { ++detections_; });
  }

  eng::Rigidbody& AddVisitor(const std::string& tag, bool trigger = false) {
    eng::GameObject& visitor = world_.CreateObject("Visitor");
    visitor.SetTag(tag);
    visitor.AddComponent<eng::BoxCollider>().SetTrigger(trigger);
    auto& body = visitor.AddComponent<eng::Rigidbody>();
    body.SetUseGravity(false);
    // A new object stands at the origin, inside the sensor. Moving it out before the first frame
    // keeps its creation from counting as an entry.
    body.Teleport(kOutside);
    return body;
  }
  // Long enough for several physics steps.
  void Frames(int count = 6) {
    for (int i = 0; i < count; ++i) world_.HeadlessFrame();
  }

  // The box is 4 units wide and reaches 2 units each way from the origin: 0.5 lies well inside it
  // and -20 far outside.
  static constexpr eng::Vec3 kInside{0.5f, 0, 0};
  static constexpr eng::Vec3 kOutside{-20, 0, 0};

  // The world is built with the log and the log with the stream, so this order of declaration must
  // stay.
  std::ostringstream logText_;
  eng::Log log_{logText_};
  eng::World world_;
  eng::GameObject* sensor_;
  EnemyLocator* locator_;
  int detections_ = 0;
};

TEST_F(EnemyLocatorTest, ReportsLivingFightersByTagOncePerEntry) {
  struct Row {
    const char* tag;
    int perEntry;
  };
  // Tags are compared exactly, with case: "Enemy" is reported and "enemy" is not.
  const Row rows[] = {{"Enemy", 1}, {"Player", 1}, {"Untagged", 0}, {"Ramp", 0}, {"enemy", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    detections_ = 0;
    eng::Rigidbody& visitor = AddVisitor(row.tag);
    Frames();
    visitor.Teleport(kInside);
    Frames();
    EXPECT_EQ(detections_, row.perEntry) << "first entry";
    Frames(50);
    EXPECT_EQ(detections_, row.perEntry) << "staying inside is no new entry";
    visitor.Teleport(kOutside);
    Frames();
    visitor.Teleport(kInside);
    Frames();
    // Leaving and coming back counts as a new entry, so the total doubles; for tags that are not
    // reported it stays 0.
    EXPECT_EQ(detections_, 2 * row.perEntry) << "second entry";
    // The visitor goes away before the next row, and the frames after it let the physics forget it
    // before the counter is reset.
    world_.Remove(visitor.GetGameObject());
    Frames();
  }
}

TEST_F(EnemyLocatorTest, ReportsWhatIsInsideAgainWhenSwitchedOffAndOn) {
  eng::Rigidbody& visitor = AddVisitor("Enemy");
  visitor.Teleport(kInside);
  Frames();
  ASSERT_EQ(detections_, 1);
  sensor_->SetActive(false);
  Frames();
  // Switching the sensor off raises nothing; the second detection comes only after it is switched
  // on again.
  EXPECT_EQ(detections_, 1);
  sensor_->SetActive(true);
  Frames();
  EXPECT_EQ(detections_, 2);
}

TEST_F(EnemyLocatorTest, ReportsWhatIsInsideAgainWhenHiddenAndShownWithinOneFrame) {
  // No physics step sees the sensor gone: only its coming back can tell the step it is new.
  eng::GameObject& indicator = world_.CreateObject("Range");
  // With the sensor under a parent, it can be hidden both directly and through the parent, and the
  // loop below tries both.
  sensor_->GetTransform().SetParent(indicator.GetTransform());
  eng::Rigidbody& first = AddVisitor("Enemy");
  eng::Rigidbody& second = AddVisitor("Player");
  first.Teleport(kInside);
  // This is 1.7 units from the first visitor and still within the box's reach of 2.
  second.Teleport({-1.2f, 0, 0});
  Frames();
  ASSERT_EQ(detections_, 2);
  for (eng::GameObject* hidden : {sensor_, &indicator}) {
    SCOPED_TRACE(hidden->Name());
    const int before = detections_;
    hidden->SetActive(false);
    hidden->SetActive(true);
    Frames();
    // Both bodies inside are reported again each time, so the total goes from 2 to 4 to 6.
    EXPECT_EQ(detections_, before + 2);
  }
}

TEST_F(EnemyLocatorTest, AnotherSensorOverlappingTheLocatorsBodyIsNoEntry) {
  // The locator sits on a solid body; a tagged sensor volume closing over it tells the body's
  // components about that sensor, which is not a fighter entering the locator's volume.
  eng::GameObject& bodyObject = world_.CreateObject("Body");
  bodyObject.AddComponent<eng::BoxCollider>();
  bodyObject.AddComponent<eng::Rigidbody>().SetUseGravity(false);
  int bodyDetections = 0;
  // This locator has its own counter, because the fixture's counter belongs to the sensor at the
  // origin.
  bodyObject.AddComponent<EnemyLocator>().EnemyDetection.Subscribe([&] { ++bodyDetections; });
  bodyObject.GetTransform().SetPosition({30, 0, 0});
  eng::GameObject& otherSensor = world_.CreateObject("OtherSensor");
  otherSensor.SetTag("Enemy");
  auto& volume = otherSensor.AddComponent<eng::BoxCollider>();
  volume.SetSize({4, 4, 4});
  volume.SetTrigger(true);
  otherSensor.GetTransform().SetPosition({30, 0, 0});
  Frames();
  EXPECT_EQ(bodyDetections, 0);
}

TEST_F(EnemyLocatorTest, AFightersOwnBodyNeverEntersItsSensor) {
  // The fighter stands 40 units from the origin, away from the fixture's sensor, and its own body
  // lies within reach of its own locator.
  fixtures::Fighter fighter = fixtures::BuildFighter(world_, {.position = {40, 0, 0}});
  int own = 0;
  fighter.locator->EnemyDetection.Subscribe([&] { ++own; });
  Frames();
  EXPECT_EQ(own, 0);

  // A second fighter walking in is seen.
  fixtures::Fighter bot = fixtures::BuildFighter(world_, {.rootName = "Bot",
                                                          .mainName = "EnemyMain",
                                                          .mainTag = "Enemy",
                                                          .position = {60, 0, 0},
                                                          .boostEffects = 0});
  Frames();
  EXPECT_EQ(own, 0);
  // One unit from the first fighter, which brings the bot's body into the first fighter's sensor.
  bot.body->Teleport({41, 0, 0});
  Frames();
  EXPECT_EQ(own, 1);
}

}  // namespace
}  // namespace gunrush
