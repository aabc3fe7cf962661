#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/vec3.h"
#include "engine/scene/life_token.h"
#include "engine/sequence/sequence.h"
#include "game/weapons/gun_table.h"
#include "game/weapons/i_guns.h"

namespace eng {
class Component;
class GameObject;
class ParticleSystem;
class World;
}  // namespace eng

namespace gunrush {

class IPlayer;

// What the six gun kinds share: the stored values handed to every projectile, the owner, the
// muzzle flash and the mechanics of one shot. Each kind only decides its firing pattern (Shoot)
// and what one shot does (CreateBullet).
//
// A gun is a plain object owned by its fighter and holds the owner, the template and the flash by
// plain pointer: all three outlive it. Bursts run on the match manager, not on the owner, so a
// fighter that dies or changes gun mid-burst does not cut it short.
class GunBase : public IGuns {
 public:
  GunBase(std::shared_ptr<const eng::GameObject> bulletObj, float range, float speed, int damage,
          eng::Vec3 rangeIndicatorScale, IPlayer& player, std::string animationName);

  eng::Vec3 GetRangeIndicatorScale() const override { return rangeIndicatorScale_; }
  void SetRangeIndicatorScale(const eng::Vec3& scale) override { rangeIndicatorScale_ = scale; }
  eng::ParticleSystem* GetShootFireParticle() const override { return shootFireParticle_; }
  void SetShootFireParticle(eng::ParticleSystem* particle) override {
    shootFireParticle_ = particle;
  }
  float GetRange() const override { return range_; }
  void SetRange(float range) override { range_ = range; }
  const std::string& GetAnimationName() const override { return animationName_; }
  void SetAnimationName(std::string name) override { animationName_ = std::move(name); }

  // How the gun fires: the arsenal hands it the gun table's row; a gun built on its own fires
  // like the standard table's gun of its class.
  void SetPattern(FirePattern pattern) { pattern_ = std::move(pattern); }
  const FirePattern& Pattern() const;
  // The class's registered name, as gun table rows give it.
  virtual std::string_view Kind() const = 0;

 protected:
  // Plays the muzzle flash and the systems below it.
  void PlayShootFire() const;
  // Clones the template as a bullet or a rocket at the muzzle, as it stands now, and hands it
  // this gun's range, speed, damage and owner.
  void CloneBullet(float x, float y, float z) const;
  void CloneRocket(float x, float y, float z) const;
  // A spread angle drawn uniformly from -bound to bound degrees, both ends possible.
  float DrawSpread(float bound) const;
  // Starts a burst on the match manager; its first step runs within this call. Without a manager
  // the burst is dropped with a warning. The manager outlives the fighter: a burst must end at the
  // first step after its owner (and with it this gun) is gone, before touching the gun.
  void StartBurst(eng::Sequence burst) const;

  // The pattern's shots, its interval apart, each turned by an independent pitch and yaw within
  // its spread; the flash plays at every flashEvery-th shot, starting with the first.
  eng::Sequence SprayBurst();
  // Whether the owner is still there, for the steps of a burst.
  eng::Ref<eng::Component> OwnerRef() const { return ownerRef_; }

 private:
  // One shot along the muzzle's forward axis turned by x degrees of pitch (positive tilts it
  // down), y of yaw (positive turns it right) and z of roll, each about the muzzle's own axes.
  virtual void CreateBullet(float x, float y, float z) = 0;

  eng::World* OwnerWorld() const;
  // The owner component behind the fighter interface, as a reference that notices its removal.
  static eng::Ref<eng::Component> RefTo(IPlayer& player);
  // The clone's component that takes the shot's values, or null (with a warning) when the owner
  // has no muzzle, the gun no template, or the template no such component.
  template <typename Projectile>
  Projectile* CloneProjectile(float x, float y, float z) const;

  IPlayer& player_;
  eng::Ref<eng::Component> ownerRef_;
  eng::ParticleSystem* shootFireParticle_ = nullptr;
  std::shared_ptr<const eng::GameObject> bulletObj_;
  float range_;
  float speed_;
  int damage_;
  std::string animationName_;
  eng::Vec3 rangeIndicatorScale_;
  std::optional<FirePattern> pattern_;
};

}  // namespace gunrush
