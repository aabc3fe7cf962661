/*
 * Fires six kinds of gun in a headless world at 100 frames per second and checks when their
 * projectiles appear, where they point and how often the muzzle flashes. The fixture builds a gun,
 * shoots and steps the world, looking for new projectiles after each frame; their times and
 * transforms pile up in shared lists that the tests index in order of appearance. Further tests
 * disturb a burst by killing or removing its owner, removing the match manager or shooting again,
 * to pin down what keeps a burst going.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "game/weapons/automatic_rifle.h"
#include "game/weapons/bullet.h"
#include "game/weapons/carabine.h"
#include "game/weapons/flame_thrower.h"
#include "game/weapons/rocket_bullet.h"
#include "game/weapons/rocket_gun.h"
#include "game/weapons/shotgun.h"
#include "game/weapons/submachine_gun.h"
#include "weapons_scene.h"

namespace gunrush {
namespace {

using fixtures::StubFighter;
using weapons_test::WeaponsScene;

constexpr float kRange = 1000.0f;
constexpr int kDamage = 7;

// A shot's direction in the muzzle's frame, as the pitch (positive down) and yaw (positive right)
// that turned it, in degrees.
struct Aim {
  float pitch;
  float yaw;
};

// Brings the shot's forward axis into the muzzle's frame, then reads pitch from its height and yaw
// from its x and z. A local direction of (0.5, 0, 0.866) gives yaw 30 and pitch 0; (0, -0.5,
// 0.866) gives pitch 30 and yaw 0. The muzzle's rotation at the time of the call counts, so a shot
// has to be read before the muzzle turns again.
Aim AimInMuzzle(const eng::Transform& muzzle, const eng::Transform& projectile) {
  const eng::Vec3 local = muzzle.InverseTransformDirection(projectile.Forward());
  return {std::asin(-local.y) * eng::kRadToDeg, std::atan2(local.x, local.z) * eng::kRadToDeg};
}

// A fighter facing 35 degrees right holding one gun, whose flash adds one particle each time it
// is played, so that counting particles counts flashes. Projectiles do not move, so each stays
// where it was made, and the time each one first appears is recorded.
class GunFixture : public ::testing::Test {
 protected:
  GunFixture() {
    scene_.bulletTemplate->AddComponent<Bullet>();
    scene_.rocketTemplate->AddComponent<RocketBullet>();
    fighter_ = &scene_.Fighter("Gunner", {3, 0, -2});
    fighter_->GetTransform().SetRotation(eng::Quat::Euler(0, 35, 0));
    eng::GameObject& flashObject = scene_.world.CreateObject("Flash", &fighter_->GetTransform());
    flash_ = &flashObject.AddComponent<eng::ParticleSystem>();
    flash_->playOnAwake = false;
    flash_->looping = false;
    flash_->duration = 0.01f;
    // Far longer than any test here runs, so no flash particle dies and the count only rises.
    flash_->startLifetime = eng::FloatRange(100.0f);
    flash_->startSpeed = eng::FloatRange(0.0f);
    flash_->emission.rateOverTime = 0.0f;
    flash_->emission.bursts = {{0.0f, 1}};
    scene_.Frames(1);
  }

  template <typename Gun>
  std::unique_ptr<IGuns> Make(bool rocket = false) {
    // The gun belongs to whichever fighter fighter_ points at now, so a test that swaps the
    // fighter must do so before this call.
    auto gun = std::make_unique<Gun>(rocket ? scene_.rocketTemplate : scene_.bulletTemplate, kRange,
                                     0.0f, kDamage, eng::Vec3{1, 2, 3}, *fighter_, "Auto_Shot");
    gun->SetShootFireParticle(flash_);
    return gun;
  }

  // Fires once and runs `frames` frames, collecting the projectiles as they appear.
  void FireAndRun(IGuns& gun, int frames = 100) {
    // Taken before the shot, so that projectiles made inside Shoot get time 0; the Collect right
    // after it catches them before a frame passes. Later ones are stamped after the 0.01 s frame
    // in which they appear.
    shotAt_ = scene_.world.GetTime().Now();
    gun.Shoot();
    Collect();
    for (int i = 0; i < frames; ++i) {
      scene_.world.HeadlessFrame();
      Collect();
    }
  }

  void Collect() {
    std::vector<eng::Component*> now;
    for (Bullet* bullet : scene_.world.FindComponents<Bullet>()) now.push_back(bullet);
    for (RocketBullet* rocket : scene_.world.FindComponents<RocketBullet>()) now.push_back(rocket);
    for (eng::Component* projectile : now) {
      // insert reports false for a projectile already recorded, which leaves its first time in
      // place. The set and projectiles_ hold bare pointers, so a recorded projectile has to stay
      // in the scene for as long as a test reads it.
      if (!seen_.insert(projectile).second) continue;
      times_.push_back(scene_.world.GetTime().Now() - shotAt_);
      projectiles_.push_back(&projectile->GetTransform());
    }
  }

  const eng::Transform& Muzzle() const { return *fighter_->GetSpawnBullet(); }

  WeaponsScene scene_;
  StubFighter* fighter_ = nullptr;
  eng::ParticleSystem* flash_ = nullptr;
  double shotAt_ = 0.0;
  std::set<eng::Component*> seen_;
  std::vector<double> times_;
  std::vector<eng::Transform*> projectiles_;
};

// Spaced(3, 0.3) gives 0, 0.3 and 0.6. Each time is multiplied out, so rounding does not add up
// over a long burst.
std::vector<double> Spaced(int count, double interval) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back(i * interval);
  return times;
}

TEST_F(GunFixture, EachKindFiresItsPatternAtItsMoments) {
  struct Row {
    std::string kind;
    std::function<std::unique_ptr<IGuns>()> make;
    std::vector<double> shotTimes;
    int flashes;
    // Bound of the random pitch and yaw; 0 for straight shots, negative to skip the check.
    float spread;
  };
  const std::vector<Row> rows = {
      {"Shotgun", [this] { return Make<Shotgun>(); }, Spaced(10, 0.0), 1, -1},
      {"Carabine", [this] { return Make<Carabine>(); }, Spaced(3, 0.3), 3, 0},
      {"SubmachineGun", [this] { return Make<SubmachineGun>(); }, Spaced(15, 0.05), 5, 10},
      {"AutomaticRifle", [this] { return Make<AutomaticRifle>(); }, Spaced(10, 0.05), 4, 5},
      {"FlameThrower", [this] { return Make<FlameThrower>(); }, {}, 1, 0},
      {"RocketGun", [this] { return Make<RocketGun>(true); }, Spaced(1, 0.0), 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    const std::size_t before = times_.size();
    const std::size_t flashesBefore = flash_->ParticleCount();
    std::unique_ptr<IGuns> gun = row.make();
    FireAndRun(*gun);
    ASSERT_EQ(times_.size() - before, row.shotTimes.size());
    bool turned = false;
    for (std::size_t i = 0; i < row.shotTimes.size(); ++i) {
      EXPECT_NEAR(times_[before + i], row.shotTimes[i], 1e-6) << "shot " << i;
      if (row.spread < 0) continue;
      const Aim aim = AimInMuzzle(Muzzle(), *projectiles_[before + i]);
      EXPECT_LE(std::abs(aim.pitch), row.spread + 1e-3f);
      EXPECT_LE(std::abs(aim.yaw), row.spread + 1e-3f);
      // One shot past a quarter of the bound is enough: 2.5 degrees for the submachine gun, 1.25
      // for the rifle. Without this, a gun that shot straight every time would pass the upper
      // bounds too.
      turned = turned || std::abs(aim.pitch) > row.spread / 4 || std::abs(aim.yaw) > row.spread / 4;
    }
    if (row.spread > 0) {
      EXPECT_TRUE(turned) << "a spray should scatter its shots";
    }
    EXPECT_EQ(flash_->ParticleCount() - flashesBefore, static_cast<std::size_t>(row.flashes));
  }
}

TEST_F(GunFixture, ShotgunFansTenBulletsAroundTheMuzzleAndHandsThemItsValues) {
  eng::Transform& muzzle = *fighter_->GetSpawnBullet();
  // A pitched and rolled muzzle tells its own axes from the world's: a fan laid out around the
  // world's axes would miss the expected angles.
  muzzle.SetLocalRotation(eng::Quat::Euler(20, 0, 15));
  std::unique_ptr<IGuns> gun = Make<Shotgun>();
  FireAndRun(*gun, 1);
  // Two fans, in the order the bullets must appear: five level ones 7.5 degrees apart out to 15,
  // then five pitched 10 degrees down and 5 degrees apart out to 10.
  const Aim expected[] = {{0, 15},  {0, 7.5f}, {0, 0},  {0, -15}, {0, -7.5f},
                          {10, 10}, {10, 5},   {10, 0}, {10, -5}, {10, -10}};
  ASSERT_EQ(projectiles_.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const eng::Transform& shot = *projectiles_[i];
    const Aim aim = AimInMuzzle(muzzle, shot);
    EXPECT_NEAR(aim.pitch, expected[i].pitch, 1e-3f);
    EXPECT_NEAR(aim.yaw, expected[i].yaw, 1e-3f);
    EXPECT_LT(eng::Vec3::Distance(shot.Position(), muzzle.Position()), 1e-5f);
    EXPECT_EQ(shot.Parent(), &scene_.world.SceneRoot().GetTransform());
    const Bullet& bullet = *shot.Owner().GetComponent<Bullet>();
    EXPECT_EQ(bullet.owner, fighter_);
    EXPECT_EQ(bullet.range, kRange);
    EXPECT_EQ(bullet.speed, 0.0f);
    EXPECT_EQ(bullet.damage, kDamage);
  }
  // (0, 15) turns towards the muzzle's right, (10, 0) tilts below its forward axis.
  EXPECT_GT(eng::Vec3::Dot(projectiles_[0]->Forward(), muzzle.Right()), 0.25f);
  // Both bounds lie just inside the sines: sin 15 is about 0.259 and sin 10 about 0.174. The dot
  // products check the signs without going through AimInMuzzle.
  EXPECT_LT(eng::Vec3::Dot(projectiles_[7]->Forward(), muzzle.Up()), -0.17f);
}

// Ten frames are 0.1 s, which covers the shots at 0, 0.05 and 0.1. Seven remain when the owner
// dies, its own sequences stop and it turns from 35 to -100 degrees; a shot that kept the old
// heading would be 135 degrees off, far outside the bound of 5.
TEST_F(GunFixture, AutomaticRifleBurstGoesOnAfterItsOwnerDiesAndFollowsTheMuzzle) {
  std::unique_ptr<IGuns> gun = Make<AutomaticRifle>();
  FireAndRun(*gun, 10);
  ASSERT_EQ(projectiles_.size(), 3u);
  fighter_->SetIsDie(true);
  fighter_->StopAllSequences();
  fighter_->GetTransform().SetRotation(eng::Quat::Euler(0, -100, 0));
  for (int i = 0; i < 60; ++i) {
    scene_.world.HeadlessFrame();
    Collect();
  }
  ASSERT_EQ(projectiles_.size(), 10u);
  // The first three shots followed the old heading, so only those after the turn are measured.
  for (std::size_t i = 3; i < projectiles_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(projectiles_[i]->Owner().GetComponent<Bullet>()->owner, fighter_);
    const Aim aim = AimInMuzzle(Muzzle(), *projectiles_[i]);
    EXPECT_LE(std::abs(aim.pitch), 5.001f);
    EXPECT_LE(std::abs(aim.yaw), 5.001f);
  }
}

TEST_F(GunFixture, AutomaticRifleBurstEndsWithTheMatchManager) {
  std::unique_ptr<IGuns> gun = Make<AutomaticRifle>();
  FireAndRun(*gun, 10);
  ASSERT_EQ(projectiles_.size(), 3u);
  scene_.world.Remove(scene_.manager->GetGameObject());
  // These 0.6 s would cover the seven shots still due, the last at 0.45 s, if the burst went on.
  for (int i = 0; i < 60; ++i) {
    scene_.world.HeadlessFrame();
    Collect();
  }
  EXPECT_EQ(projectiles_.size(), 3u);
}

// The manager hosts bursts and outlives fighters; a fighter removed from the scene takes its guns
// with it, so its bursts end at their next step instead of reaching into it.
TEST_F(GunFixture, BurstsEndWhenTheirOwnerIsRemoved) {
  for (const bool carabine : {false, true}) {
    SCOPED_TRACE(carabine ? "Carabine" : "AutomaticRifle");
    // Swapped before Make, which hands the fighter to the gun. The flash still hangs from the
    // fixture's first fighter, so flash_ stays valid when this one is removed.
    fighter_ = &scene_.Fighter(carabine ? "Second" : "First", {0, 0, 0});
    std::unique_ptr<IGuns> gun = carabine ? Make<Carabine>() : Make<AutomaticRifle>();
    const std::size_t before = projectiles_.size();
    FireAndRun(*gun, 1);
    const std::size_t fired = projectiles_.size() - before;
    ASSERT_GE(fired, 1u);
    scene_.world.Remove(fighter_->GetGameObject());
    for (int i = 0; i < 80; ++i) {
      scene_.world.HeadlessFrame();
      Collect();
    }
    EXPECT_LE(projectiles_.size() - before, fired + 1) << "at most the step already under way";
  }
}

TEST_F(GunFixture, CarabineShotDuringABurstRunsASecondBurstBesideIt) {
  std::unique_ptr<IGuns> gun = Make<Carabine>();
  FireAndRun(*gun, 10);
  // Shoots directly because FireAndRun would reset shotAt_, and the times have to stay relative to
  // the first shot. The second burst starts at 0.1 and adds 0.1, 0.4 and 0.7 to the first one's 0,
  // 0.3 and 0.6.
  gun->Shoot();
  Collect();
  for (int i = 0; i < 100; ++i) {
    scene_.world.HeadlessFrame();
    Collect();
  }
  const std::vector<double> expected = {0, 0.1, 0.3, 0.4, 0.6, 0.7};
  ASSERT_EQ(times_.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(times_[i], expected[i], 1e-6);
}

}  // namespace
}  // namespace gunrush
