#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/physics_scene.h"

namespace eng {
namespace {

using test::ContactRecorder;
using test::PhysicsScene;

// Flies its object along a fixed velocity by moving the transform every frame, as bullets and
// rockets do, and stops at its first contact.
class TransformFlight : public ComponentOf<TransformFlight> {
 public:
  Vec3 velocity;
  bool stopped = false;

  void OnContactEnter(const Contact& /*contact*/) override { stopped = true; }

 protected:
  void OnFrame() override {
    if (stopped) return;
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + velocity * GetWorld().GetTime().DeltaTime());
  }
};

GameObject& Bullet(PhysicsScene& scene, const Vec3& position, const Vec3& velocity) {
  GameObject& bullet = scene.Object("Bullet", position, nullptr, 2);
  Rigidbody& body = scene.Body(bullet, 0.01f, false);
  body.SetFast(true);
  bullet.AddComponent<SphereCollider>().SetRadius(0.1f);
  bullet.AddComponent<TransformFlight>().velocity = velocity;
  bullet.AddComponent<ContactRecorder>();
  return bullet;
}

TEST(PhysicsContacts, EnterOnceWhenTouchingStartsAndAgainAfterParting) {
  PhysicsScene scene;
  GameObject& floor = scene.Floor();
  ContactRecorder& floorRecorder = floor.AddComponent<ContactRecorder>();
  GameObject& ball = scene.Object("Ball", {0, 2, 0});
  scene.Body(ball);
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  ContactRecorder& ballRecorder = ball.AddComponent<ContactRecorder>();
  scene.Frames(200);  // fall, land and rest
  ASSERT_EQ(ballRecorder.contacts.size(), 1u);
  EXPECT_EQ(floorRecorder.contacts.size(), 1u);
  const Contact& landing = ballRecorder.contacts[0];
  EXPECT_EQ(landing.collider, floor.GetComponent<Collider>());
  EXPECT_EQ(landing.rigidbody, nullptr);
  EXPECT_EQ(landing.gameObject, &floor);
  EXPECT_EQ(landing.thisCollider, ball.GetComponent<Collider>());
  EXPECT_NEAR(landing.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(landing.point.y, 0.0f, 0.02f);
  EXPECT_LT(landing.relativeVelocity.y, -5.0f);
  EXPECT_NEAR(floorRecorder.contacts[0].normal.y, -1.0f, 1e-4f);
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 5e-3f);

  ball.GetComponent<Rigidbody>()->Teleport({0, 3, 0});
  scene.Frames(200);
  EXPECT_EQ(ballRecorder.contacts.size(), 2u);
}

TEST(PhysicsContacts, AContactIsReportedWhereTheBodiesEndTheStep) {
  // A ball wedged between the floor and a slanted wall: the position pass pushes it off each in
  // turn until its rounds run out, so the ball moves on after its floor contact was measured.
  PhysicsScene scene;
  scene.Floor();
  scene.StaticBox("Slant", {0.9f, 0.9f, 0}, {1, 1, 1}, {0, 0, 30});
  GameObject& ball = scene.Object("Ball", {0, 0.45f, 0});
  scene.Body(ball, 1.0f, false);
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  ContactRecorder& recorder = ball.AddComponent<ContactRecorder>();
  scene.Frames(2);
  ASSERT_FALSE(recorder.contacts.empty());
  const Vec3 center = ball.GetTransform().Position();
  for (const Contact& contact : recorder.contacts) {
    if (contact.gameObject->Name() != "Floor") continue;
    // On a flat floor the contact lies straight below the ball's centre.
    EXPECT_NEAR(contact.point.x, center.x, 1e-4f);
    EXPECT_NEAR(contact.point.z, center.z, 1e-4f);
  }
}

TEST(PhysicsContacts, AMovingBodyMeetsStaticCollidersThatCameMovedOrLieFarAway) {
  // A ball rests on the floor; static colliders then appear beside it, move into it, and wait
  // where it is teleported to, and each is met in the step after.
  PhysicsScene scene;
  scene.Floor();
  GameObject& ball = scene.Object("Ball", {0, 0.5f, 0});
  scene.Body(ball);
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  ContactRecorder& recorder = ball.AddComponent<ContactRecorder>();
  scene.Frames(20);
  const auto metOnce = [&recorder](const GameObject& other) {
    return recorder.ContactsWith(*other.GetComponent<Collider>()) == 1;
  };

  GameObject& added = scene.StaticBox("Added", {0.95f, 0.5f, 0}, {1, 1, 1});
  scene.Frames(2);
  EXPECT_TRUE(metOnce(added));

  GameObject& moved = scene.StaticBox("Moved", {0, 0.5f, 5}, {1, 1, 1});
  scene.Frames(2);
  moved.GetTransform().SetPosition({0, 0.5f, -0.95f});
  scene.Frames(2);
  EXPECT_TRUE(metOnce(moved));

  GameObject& far = scene.StaticBox("Far", {20.95f, 0.5f, 0}, {1, 1, 1});
  scene.Frames(2);
  ball.GetComponent<Rigidbody>()->Teleport({20, 0.5f, 0});
  scene.Frames(2);
  EXPECT_TRUE(metOnce(far));
}

TEST(PhysicsContacts, AStaticColliderGrownInPlaceIsMetWhereItGrew) {
  // The box grows far past where it stood, with its pose unchanged.
  PhysicsScene scene;
  scene.Floor();
  GameObject& box = scene.StaticBox("Box", {5, 0.5f, 0}, {1, 1, 1});
  GameObject& ball = scene.Object("Ball", {0, 0.5f, 0});
  scene.Body(ball);
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  ContactRecorder& recorder = ball.AddComponent<ContactRecorder>();
  scene.Frames(20);
  ASSERT_EQ(recorder.ContactsWith(*box.GetComponent<Collider>()), 0);
  box.GetComponent<BoxCollider>()->SetSize({9.1f, 1, 1});
  scene.Frames(2);
  EXPECT_EQ(recorder.ContactsWith(*box.GetComponent<Collider>()), 1);
}

// A fast body at rest by a static box's edge, with gravity off: the same contact step after step,
// until one of the two changes size and they part, with their bounds still overlapping, then
// touch again.
class PhysicsRestingContact : public testing::TestWithParam<bool> {};

TEST_P(PhysicsRestingContact, PartsAndMeetsAgainWhenEitherShrinksAndGrowsBack) {
  const bool boxChanges = GetParam();
  PhysicsScene scene;
  // The edge runs 0.106 from the bullet's centre; 0.12 once the box is shrunk. The other box's
  // edge runs 0.127 from it, near enough for their bounds to overlap, never to touch.
  GameObject& box = scene.StaticBox("Box", {0.575f, 0.575f, 0}, {1, 1, 1});
  GameObject& near = scene.StaticBox("Near", {-0.59f, -0.59f, 0}, {1, 1, 1});
  GameObject& bullet = scene.Object("Bullet", {0, 0, 0}, nullptr, 2);
  scene.Body(bullet, 0.01f, false).SetFast(true);
  SphereCollider& sphere = bullet.AddComponent<SphereCollider>();
  sphere.SetRadius(0.1f);
  ContactRecorder& recorder = bullet.AddComponent<ContactRecorder>();
  const auto shrink = [&](bool shrunk) {
    if (boxChanges) {
      box.GetComponent<BoxCollider>()->SetSize(shrunk ? Vec3{0.98f, 0.98f, 1} : Vec3{1, 1, 1});
    } else {
      sphere.SetRadius(shrunk ? 0.09f : 0.1f);
    }
  };
  scene.Frames(6);
  ASSERT_EQ(recorder.contacts.size(), 1u);
  shrink(true);
  scene.Frames(6);
  EXPECT_EQ(recorder.contacts.size(), 1u);
  shrink(false);
  scene.Frames(6);
  EXPECT_EQ(recorder.contacts.size(), 2u);
  EXPECT_EQ(recorder.ContactsWith(*near.GetComponent<Collider>()), 0);
  EXPECT_EQ(bullet.GetTransform().Position(), Vec3(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(TheBoxOrTheBody, PhysicsRestingContact, testing::Bool());

TEST(PhysicsContacts, TheRecordNamesTheStruckColliderAndTheStruckBodysObject) {
  PhysicsScene scene;
  GameObject& fighter = scene.Fighter("Bot", {0, 0.2f, 5});
  ContactRecorder& rootRecorder = fighter.AddComponent<ContactRecorder>();
  fighter.GetComponent<Rigidbody>()->SetUseGravity(false);
  GameObject& main = scene.Object("EnemyMain", {0, 1, 0}, &fighter.GetTransform(), 8);
  SphereCollider& bodyCollider = main.AddComponent<SphereCollider>();
  bodyCollider.SetRadius(0.4f);
  ContactRecorder& mainRecorder = main.AddComponent<ContactRecorder>();
  scene.physics.SetLayersCollide(2, 11, false);  // bullets pass the root capsule
  GameObject& bullet = Bullet(scene, {0, 1.2f, 0}, {0, 0, 80});
  scene.Frames(20);

  const auto& bulletContacts = bullet.GetComponent<ContactRecorder>()->contacts;
  ASSERT_EQ(bulletContacts.size(), 1u);
  EXPECT_EQ(bulletContacts[0].collider, &bodyCollider);
  EXPECT_EQ(bulletContacts[0].gameObject, &fighter);
  EXPECT_EQ(bulletContacts[0].rigidbody, fighter.GetComponent<Rigidbody>());
  EXPECT_LT(bulletContacts[0].normal.z, -0.9f);
  EXPECT_GT(bulletContacts[0].relativeVelocity.z, 70.0f);
  // The struck side hears of it on the collider's object and on its body's object, once each.
  ASSERT_EQ(mainRecorder.contacts.size(), 1u);
  ASSERT_EQ(rootRecorder.contacts.size(), 1u);
  for (const Contact& contact : {mainRecorder.contacts[0], rootRecorder.contacts[0]}) {
    EXPECT_EQ(contact.collider, bullet.GetComponent<Collider>());
    EXPECT_EQ(contact.thisCollider, &bodyCollider);
    EXPECT_EQ(contact.gameObject, &bullet);
  }
  // A bullet weighing a hundredth of the fighter does not shove it.
  EXPECT_NEAR(Vec3::Distance(fighter.GetTransform().Position(), {0, 0.2f, 5}), 0.0f, 1e-5f);
}

TEST(PhysicsContacts, CollidersOfOneBodyNeverMeet) {
  PhysicsScene scene;
  GameObject& root = scene.Object("Root", {0, 5, 0});
  scene.Body(root, 1.0f, false);
  root.AddComponent<CapsuleCollider>();
  ContactRecorder& recorder = root.AddComponent<ContactRecorder>();
  GameObject& child = scene.Object("Child", {0.2f, 0, 0}, &root.GetTransform());
  child.AddComponent<SphereCollider>();
  GameObject& sensor = scene.Object("Sensor", {}, &root.GetTransform());
  sensor.AddComponent<SphereCollider>().SetTrigger(true);
  scene.Frames(10);
  EXPECT_TRUE(recorder.contacts.empty());
  EXPECT_TRUE(recorder.sensed.empty());
  EXPECT_EQ(root.GetTransform().Position(), Vec3(0, 5, 0));
}

TEST(PhysicsContacts, TheLayerMatrixKeepsAPairApart) {
  PhysicsScene scene;
  scene.physics.SetLayersCollide(3, 4, false);
  scene.Floor();
  GameObject& low = scene.Object("Low", {0, 0.5f, 0}, nullptr, 3);
  scene.Body(low);
  low.AddComponent<SphereCollider>();
  GameObject& high = scene.Object("High", {0, 2.0f, 0}, nullptr, 4);
  scene.Body(high);
  high.AddComponent<SphereCollider>();
  ContactRecorder& recorder = high.AddComponent<ContactRecorder>();
  scene.Frames(150);
  // The upper ball falls through the lower one onto the floor.
  ASSERT_EQ(recorder.contacts.size(), 1u);
  EXPECT_EQ(recorder.contacts[0].gameObject->Name(), "Floor");
  EXPECT_NEAR(high.GetTransform().Position().y, 0.5f, 5e-3f);
  EXPECT_NEAR(low.GetTransform().Position().y, 0.5f, 5e-3f);
}

TEST(PhysicsContacts, CallbacksMaySwitchOffCloneAndRemove) {
  PhysicsScene scene;
  scene.Floor();
  GameObject spark("Spark");
  spark.AddComponent<SphereCollider>().SetRadius(0.05f);
  std::vector<GameObject*> balls;
  for (int i = 0; i < 6; ++i) {
    GameObject& ball = scene.Object("Ball" + std::to_string(i), {i * 0.9f, 0.6f, 0});
    scene.Body(ball);
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    balls.push_back(&ball);
  }
  // The first report switches the neighbours off, clones a collider and removes itself.
  ContactRecorder& first = balls[0]->AddComponent<ContactRecorder>();
  int firstReports = 0;
  first.onContact = [&](const Contact&) {
    ++firstReports;
    for (GameObject* ball : balls) {
      if (ball != balls[0]) ball->SetActive(false);
    }
    scene.world.Clone(spark, {0, 3, 0}, Quat::Identity());
    scene.world.Remove(*balls[0]);
  };
  std::vector<ContactRecorder*> others;
  for (std::size_t i = 1; i < balls.size(); ++i) {
    others.push_back(&balls[i]->AddComponent<ContactRecorder>());
  }
  scene.Frames(30);
  EXPECT_EQ(firstReports, 1);  // its object is freed by now
  // Only the ball neighbouring the first (whose pair was reported in the same entry) may have
  // heard before being switched off; none hears anything after.
  for (ContactRecorder* other : others) EXPECT_LE(other->contacts.size(), 1u);
  EXPECT_EQ(scene.physics.ColliderCount(), 2u);  // the floor and the spark
}

// --- Sensors ---

TEST(PhysicsSensors, ReportEachEntryOnceAndAnewAfterBeingSwitchedOffAndOn) {
  PhysicsScene scene;
  GameObject& sensor = scene.Object("Sensor", {0, 0, 0}, nullptr, 12);
  sensor.AddComponent<BoxCollider>().SetSize({4, 4, 4});
  sensor.GetComponent<BoxCollider>()->SetTrigger(true);
  ContactRecorder& locator = sensor.AddComponent<ContactRecorder>();
  GameObject& visitor = scene.Object("Visitor", {0, 0, 10}, nullptr, 8);
  scene.Body(visitor, 1.0f, false);
  SphereCollider& visitorCollider = visitor.AddComponent<SphereCollider>();
  ContactRecorder& visitorRecorder = visitor.AddComponent<ContactRecorder>();
  Rigidbody& body = *visitor.GetComponent<Rigidbody>();

  body.Teleport({0, 0, 1});
  scene.Frames(20);
  ASSERT_EQ(locator.sensed.size(), 1u);
  EXPECT_EQ(locator.sensed[0], &visitorCollider);
  ASSERT_EQ(visitorRecorder.sensed.size(), 1u);
  EXPECT_EQ(visitorRecorder.sensed[0], sensor.GetComponent<Collider>());
  EXPECT_TRUE(locator.contacts.empty());

  sensor.SetActive(false);
  scene.Frames(4);
  sensor.SetActive(true);
  scene.Frames(4);
  EXPECT_EQ(locator.sensed.size(), 2u);

  body.Teleport({0, 0, 10});
  scene.Frames(4);
  body.Teleport({0, 0, -1});
  scene.Frames(4);
  EXPECT_EQ(locator.sensed.size(), 3u);
  // A trigger does not block: the visitor stays where it was put.
  EXPECT_EQ(visitor.GetTransform().Position(), Vec3(0, 0, -1));
}

// A sensor on a marker that its first report hides, and three visitors that enter it together.
struct HidingSensorScene {
  PhysicsScene scene;
  GameObject& marker = scene.Object("Range", {0, 0, 0});
  GameObject& sensor = scene.Object("Sensor", {}, &marker.GetTransform(), 12);
  ContactRecorder& locator = sensor.AddComponent<ContactRecorder>();
  std::vector<GameObject*> visitors;

  HidingSensorScene() {
    BoxCollider& volume = sensor.AddComponent<BoxCollider>();
    volume.SetSize({6, 4, 6});
    volume.SetTrigger(true);
    for (int i = 0; i < 3; ++i) {
      GameObject& visitor = scene.Object("Visitor" + std::to_string(i), {0, 0, -50}, nullptr, 8);
      scene.Body(visitor, 1.0f, false).SetKinematic(true);
      visitor.AddComponent<SphereCollider>().SetRadius(0.3f);
      visitor.AddComponent<ContactRecorder>();
      visitors.push_back(&visitor);
    }
    scene.Frames(4);
  }
  void EnterTogether() {
    for (std::size_t i = 0; i < visitors.size(); ++i) {
      visitors[i]->GetComponent<Rigidbody>()->Teleport({static_cast<float>(i) - 1.0f, 0, 1});
    }
    scene.Frames(2);
  }
  std::size_t Heard(std::size_t visitor) const {
    return visitors[visitor]->GetComponent<ContactRecorder>()->sensed.size();
  }
};

TEST(PhysicsSensors, ASensorHiddenByItsFirstReportHearsEveryEntryOfThatStep) {
  HidingSensorScene s;
  s.locator.onSensor = [&s](Collider&) { s.marker.SetActive(false); };
  s.EnterTogether();
  ASSERT_EQ(s.locator.sensed.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.locator.sensed[i], s.visitors[i]->GetComponent<Collider>());
    EXPECT_EQ(s.Heard(i), 1u) << "visitor " << i;
  }
  // Shown again with everyone still inside: each is a new entry, and each is heard again.
  s.marker.SetActive(true);
  s.scene.Frames(2);
  EXPECT_EQ(s.locator.sensed.size(), 6u);
}

TEST(PhysicsSensors, NothingGoesToWhatAnEarlierReportRemovedOrSwitchedOnAgain) {
  {
    SCOPED_TRACE("removed");
    HidingSensorScene s;
    s.locator.onSensor = [&s](Collider&) {
      s.marker.SetActive(false);
      s.scene.world.Remove(*s.visitors[2]);
    };
    s.EnterTogether();
    ASSERT_EQ(s.locator.sensed.size(), 2u);
    EXPECT_EQ(s.locator.sensed[1], s.visitors[1]->GetComponent<Collider>());
  }
  {
    SCOPED_TRACE("the sensor removed");
    HidingSensorScene s;
    int reports = 0;  // the locator is freed with the sensor at the end of the frame
    s.locator.onSensor = [&](Collider&) {
      ++reports;
      s.scene.world.Remove(s.marker);
    };
    s.EnterTogether();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(s.Heard(0), 0u) << "the sensor's own report removed it";
    EXPECT_EQ(s.Heard(1) + s.Heard(2), 0u);
  }
  {
    SCOPED_TRACE("switched on again");
    HidingSensorScene s;
    int reports = 0;
    s.locator.onSensor = [&](Collider&) {
      if (++reports > 1) return;
      s.marker.SetActive(false);
      s.marker.SetActive(true);
    };
    s.EnterTogether();
    EXPECT_EQ(s.locator.sensed.size(), 1u);
    // What was left of the first step's entries is dropped: the next step reports them all anew,
    // the first visitor's included (its own side had not heard it yet).
    s.scene.Frames(2);
    EXPECT_EQ(s.locator.sensed.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.Heard(i), 1u) << "visitor " << i;
  }
}

TEST(PhysicsSensors, ASensorOnABodyReportsStaticCollidersAndRespectsLayers) {
  PhysicsScene scene;
  scene.physics.SetLayersCollide(12, 10, false);
  GameObject& fighter = scene.Object("Fighter", {0, 5, 0});
  scene.Body(fighter, 1.0f, false);
  GameObject& sensor = scene.Object("Sensor", {}, &fighter.GetTransform(), 12);
  sensor.AddComponent<SphereCollider>().SetRadius(3.0f);
  sensor.GetComponent<SphereCollider>()->SetTrigger(true);
  ContactRecorder& locator = sensor.AddComponent<ContactRecorder>();
  ContactRecorder& fighterRecorder = fighter.AddComponent<ContactRecorder>();
  GameObject& pillar = scene.StaticBox("Pillar", {2, 5, 0}, {1, 1, 1});
  scene.StaticBox("Wall", {-2, 5, 0}, {1, 1, 1}, {}, 10);
  scene.Frames(4);
  ASSERT_EQ(locator.sensed.size(), 1u);
  EXPECT_EQ(locator.sensed[0], pillar.GetComponent<Collider>());
  EXPECT_EQ(fighterRecorder.sensed.size(), 1u);  // the sensor's body object hears it too
}

// --- Fast bodies ---

struct FlightCase {
  std::string name;
  float startOffset;  // where in a frame's 0.8-unit hop the bullet starts
  float degrees;      // heading, off the target's axis
};

void PrintTo(const FlightCase& c, std::ostream* out) { *out << c.name; }

class PhysicsFastBodies : public testing::TestWithParam<FlightCase> {};

Vec3 Heading(float degrees) { return Quat::Euler(0, degrees, 0) * Vec3::Forward(); }

TEST_P(PhysicsFastBodies, ABulletAtEightyUnitsASecondAlwaysStrikesAThinWall) {
  const FlightCase& c = GetParam();
  PhysicsScene scene(100);
  GameObject& wall = scene.StaticBox("Wall", {0, 1, 10}, {40, 4, 0.2f});
  const Vec3 heading = Heading(c.degrees);
  GameObject& bullet = Bullet(scene, Vec3{0, 1, 0} + heading * c.startOffset, heading * 80.0f);
  scene.Frames(60);
  const auto& contacts = bullet.GetComponent<ContactRecorder>()->contacts;
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].gameObject, &wall);
  EXPECT_NEAR(contacts[0].normal.z, -1.0f, 1e-4f);
  // It stopped against the near face, never inside or beyond the wall.
  EXPECT_NEAR(bullet.GetTransform().Position().z, 9.9f - 0.1f, 0.01f);
}

TEST_P(PhysicsFastBodies, ABulletAtEightyUnitsASecondAlwaysStrikesASmallBody) {
  const FlightCase& c = GetParam();
  PhysicsScene scene(100);
  GameObject& target = scene.Object("Target", {0, 1, 10}, nullptr, 8);
  scene.Body(target, 1.0f, false);
  target.AddComponent<SphereCollider>().SetRadius(0.4f);
  // Aim off the centre by up to 0.45 of the 0.5 units within which the two meet.
  const Vec3 aim{0.45f * std::sin(c.degrees * kDegToRad), 0, 10};
  const Vec3 heading = aim.Normalized();
  GameObject& bullet = Bullet(scene, Vec3{0, 1, 0} + heading * c.startOffset, heading * 80.0f);
  scene.Frames(60);
  const auto& contacts = bullet.GetComponent<ContactRecorder>()->contacts;
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].gameObject, &target);
  EXPECT_LT(Vec3::Distance(bullet.GetTransform().Position(), {0, 1, 10}), 0.51f);
  EXPECT_EQ(target.GetTransform().Position(), Vec3(0, 1, 10));
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsFastBodies,
                         testing::Values(FlightCase{"HeadOnAtFrameStart", 0.0f, 0.0f},
                                         FlightCase{"HeadOnQuarterHop", 0.2f, 0.0f},
                                         FlightCase{"HeadOnHalfHop", 0.4f, 0.0f},
                                         FlightCase{"HeadOnLateHop", 0.75f, 0.0f},
                                         FlightCase{"SlantedThirty", 0.1f, 30.0f},
                                         FlightCase{"SlantedSixty", 0.55f, 60.0f},
                                         FlightCase{"SlantedMinusFortyFive", 0.3f, -45.0f}),
                         [](const testing::TestParamInfo<FlightCase>& info) {
                           return info.param.name;
                         });

TEST(PhysicsFastBodies, AGrownBlastSphereReachesEveryBodyAndMovesNone) {
  PhysicsScene scene;
  scene.Floor();
  std::vector<GameObject*> fighters;
  std::vector<Vec3> pivots;
  for (int i = 0; i < 8; ++i) {
    const float distance = 2.0f + 1.5f * static_cast<float>(i);  // 2 to 12.5 units away
    const Vec3 pivot =
        Quat::Euler(0, 45.0f * static_cast<float>(i), 0) * Vec3{0, 0, distance} + Vec3{0, 0.2f, 0};
    GameObject& fighter = scene.Fighter("Bot" + std::to_string(i), pivot);
    GameObject& main = scene.Object("EnemyMain", {0, 1, 0}, &fighter.GetTransform(), 8);
    main.AddComponent<SphereCollider>().SetRadius(0.4f);
    fighters.push_back(&fighter);
  }
  GameObject& rocket = scene.Object("Rocket", {0, 1, 0}, nullptr, 2);
  scene.Body(rocket, 1.0f, false).SetFast(true);
  SphereCollider& blast = rocket.AddComponent<SphereCollider>();
  blast.SetRadius(0.2f);
  ContactRecorder& recorder = rocket.AddComponent<ContactRecorder>();
  scene.Frames(100);  // everyone settles on the floor
  for (GameObject* fighter : fighters) pivots.push_back(fighter->GetTransform().Position());
  ASSERT_TRUE(recorder.contacts.empty());

  blast.SetRadius(10.0f);
  scene.Frames(10);
  for (std::size_t i = 0; i < fighters.size(); ++i) {
    const Collider* body = fighters[i]->GetTransform().Child(0)->Owner().GetComponent<Collider>();
    const float reach = Vec3::Distance(pivots[i] + Vec3{0, 1, 0}, {0, 1, 0}) - 0.4f;
    EXPECT_EQ(recorder.ContactsWith(*body), reach < 10.0f ? 1 : 0) << "fighter " << i;
    EXPECT_NEAR(Vec3::Distance(fighters[i]->GetTransform().Position(), pivots[i]), 0.0f, 1e-4f)
        << "fighter " << i;
  }
  EXPECT_NEAR(Vec3::Distance(rocket.GetTransform().Position(), {0, 1, 0}), 0.0f, 1e-4f);
}

GameObject& ThinTrigger(PhysicsScene& scene, const Vec3& center, const Vec3& size) {
  GameObject& trigger = scene.Object("Gate", center, nullptr, 12);
  BoxCollider& box = trigger.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetTrigger(true);
  trigger.AddComponent<ContactRecorder>();
  return trigger;
}

TEST(PhysicsFastBodies, ABodyThatCrossesATriggerWithinOneStepIsReportedOnce) {
  // 1.6 units a step against a gate 0.2 thick: no step ends inside it.
  for (const bool byTransform : {false, true}) {
    SCOPED_TRACE(byTransform ? "moved by its transform" : "moved by its velocity");
    PhysicsScene scene(50);
    GameObject& gate = ThinTrigger(scene, {0, 1, 5}, {4, 4, 0.2f});
    GameObject& bullet = Bullet(scene, {0, 1, 0.5f}, byTransform ? Vec3{0, 0, 80} : Vec3{});
    if (!byTransform) bullet.GetComponent<Rigidbody>()->SetVelocity({0, 0, 80});
    scene.Frames(8);
    ASSERT_GT(bullet.GetTransform().Position().z, 6.0f);
    const auto& sensed = gate.GetComponent<ContactRecorder>()->sensed;
    ASSERT_EQ(sensed.size(), 1u);
    EXPECT_EQ(sensed[0], bullet.GetComponent<Collider>());
    EXPECT_EQ(bullet.GetComponent<ContactRecorder>()->sensed.size(), 1u);
  }
}

TEST(PhysicsFastBodies, ABodyTurnedByAStrikeMeetsWhatLiesOnItsNewWay) {
  // A wall turned 45 degrees sends the ball off sideways, through a gate that lies off its first
  // line, within the step of the strike.
  PhysicsScene scene(50);
  GameObject& wall = scene.StaticBox("Wall", {0, 1, 3}, {6, 4, 0.2f}, {0, 45, 0});
  wall.GetComponent<Collider>()->SetBounciness(1.0f);
  wall.GetComponent<Collider>()->SetFriction(0.0f);
  GameObject& gate = ThinTrigger(scene, {-0.7f, 1, 2.75f}, {0.2f, 4, 1.5f});
  GameObject& ball = scene.Object("Ball", {0, 1, 2.317f}, nullptr, 2);
  Rigidbody& body = scene.Body(ball, 0.01f, false);
  body.SetFast(true);
  SphereCollider& sphere = ball.AddComponent<SphereCollider>();
  sphere.SetRadius(0.1f);
  sphere.SetFriction(0.0f);
  ContactRecorder& recorder = ball.AddComponent<ContactRecorder>();
  body.SetVelocity({0, 0, 80});
  scene.Frames(1);
  const Vec3 end = ball.GetTransform().Position();
  ASSERT_LT(end.x, -1.0f);  // the strike and the crossing came in one step
  EXPECT_EQ(recorder.ContactsWith(*wall.GetComponent<Collider>()), 1);
  EXPECT_EQ(gate.GetComponent<ContactRecorder>()->sensed.size(), 1u);
  EXPECT_NEAR(body.Velocity().x, -80.0f, 0.01f);
}

TEST(PhysicsFastBodies, ATeleportIsNotSweptButFlightIs) {
  PhysicsScene scene;
  scene.StaticBox("Wall", {0, 1, 5}, {10, 10, 0.2f});
  GameObject& bullet = Bullet(scene, {0, 1, 0}, {});
  bullet.GetComponent<Rigidbody>()->Teleport({0, 1, 10});
  scene.Frames(4);
  EXPECT_TRUE(bullet.GetComponent<ContactRecorder>()->contacts.empty());
  EXPECT_EQ(bullet.GetTransform().Position(), Vec3(0, 1, 10));
  bullet.GetTransform().SetPosition({0, 1, 0});  // moved by the game: swept back through
  scene.Frames(4);
  EXPECT_EQ(bullet.GetComponent<ContactRecorder>()->contacts.size(), 1u);
  EXPECT_GT(bullet.GetTransform().Position().z, 5.0f);
}

}  // namespace
}  // namespace eng
