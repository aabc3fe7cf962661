/*
 * Pins down how objects and components are looked up in a scene tree and how transforms keep world
 * poses through nesting and reparenting. The fixture builds a small canvas in which two panels
 * start switched off, and the tests compare searches that see inactive objects with those that
 * skip them. Component lookups are checked by concrete type, by base class and by a plain
 * interface. The pose tests add their own rotated and scaled parents and compare against positions
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/world.h"

namespace eng {
namespace {

// Carries no data; it exists to be counted and found.
class Marker : public ComponentOf<Marker> {};
// Not a component itself, so finding one through this type has to go by what a component
// implements.
class IShootable {
 public:
  virtual ~IShootable() = default;
  virtual int Health() const = 0;
};
class Target : public ComponentOf<Target>, public IShootable {
 public:
  int Health() const override { return 100; }
};

// Canvas
//   TopPanel
//     Kills (inactive)
//       Text_Kills   [Marker]
//   WinGamePanel (inactive)
//     Button_Retry   [Marker]
//   GameOverPanel
//     Button_Retry   [Marker, Target]
class FindTest : public ::testing::Test {
 protected:
  // Siblings are created in the order that the index and first-match tests rely on. Kills and
  // WinGamePanel are switched off last, after their subtrees are complete.
  FindTest() {
    canvas_ = &world_.CreateObject("Canvas");
    GameObject& top = Child(*canvas_, "TopPanel");
    kills_ = &Child(top, "Kills");
    Child(*kills_, "Text_Kills").AddComponent<Marker>();
    win_ = &Child(*canvas_, "WinGamePanel");
    winRetry_ = &Child(*win_, "Button_Retry");
    winRetry_->AddComponent<Marker>();
    GameObject& over = Child(*canvas_, "GameOverPanel");
    overRetry_ = &Child(over, "Button_Retry");
    overRetry_->AddComponent<Marker>();
    overRetry_->AddComponent<Target>();
    kills_->SetActive(false);
    win_->SetActive(false);
  }
  GameObject& Child(GameObject& parent, std::string name) {
    return world_.CreateObject(std::move(name), &parent.GetTransform());
  }

  World world_;
  // Borrowed pointers into objects that world_ owns.
  GameObject* canvas_;
  GameObject* kills_;
  GameObject* win_;
  GameObject* winRetry_;
  GameObject* overRetry_;
};

// Paths start below the node they are asked of and do not include its own name. Being switched off
// hides nothing from this lookup.
TEST_F(FindTest, PathBelowNodeFindsInactiveChildren) {
  EXPECT_EQ(canvas_->GetTransform().Find("TopPanel/Kills/Text_Kills")->Owner().Name(),
            "Text_Kills");
  EXPECT_EQ(&win_->GetTransform().Find("Button_Retry")->Owner(), winRetry_);
  EXPECT_EQ(canvas_->GetTransform().Find("TopPanel/Missing"), nullptr);
  EXPECT_EQ(canvas_->GetTransform().Find(""), nullptr);
}

TEST_F(FindTest, SceneLookupsSeeActiveObjectsOnly) {
  // Text_Kills is active itself, but its parent Kills is not, and that is enough to hide it both
  // by bare name and by full path.
  EXPECT_EQ(world_.FindObject("Text_Kills"), nullptr);
  EXPECT_EQ(world_.FindObject("Canvas/TopPanel/Kills/Text_Kills"), nullptr);
  EXPECT_EQ(world_.FindObject("Button_Retry"), overRetry_)
      << "the inactive panel's button is skipped";
  EXPECT_EQ(world_.FindObject("Canvas/GameOverPanel/Button_Retry"), overRetry_);
  // Three markers exist, but two sit under inactive objects.
  EXPECT_EQ(world_.FindComponents<Marker>().size(), 1u);
  win_->SetActive(true);
  EXPECT_EQ(world_.FindObject("Button_Retry"), winRetry_) << "hierarchy order: win panel first";
  EXPECT_EQ(world_.FindComponents<Marker>().size(), 2u);
}

TEST_F(FindTest, ComponentLookupsByKindAndInterface) {
  // In hierarchy order the first two markers are under inactive objects, so the search passes them
  // and arrives at the game over button.
  EXPECT_EQ(canvas_->GetComponentInChildren<Marker>(), overRetry_->GetComponent<Marker>());
  EXPECT_EQ(canvas_->GetComponentsInChildren<Marker>(true).size(), 3u);
  EXPECT_EQ(canvas_->GetComponentsInChildren<Marker>(false).size(), 1u);
  IShootable* shootable = canvas_->GetComponentInChildren<IShootable>();
  ASSERT_NE(shootable, nullptr);
  EXPECT_EQ(shootable->Health(), 100);
  // Starting the search at the inactive object itself does not bring its children back into view.
  EXPECT_EQ(kills_->GetComponentInChildren<Marker>(), nullptr) << "inactive objects are skipped";
}

// The component part sits behind another base, so a cast must move the pointer.
class Armed : public IShootable, public ComponentOf<Armed> {
 public:
  int Health() const override { return 5; }
};
// Derives from Target, and so has its Health, while being a component type of its own.
class HeavyTarget : public ComponentOf<HeavyTarget, Target> {};

TEST(ComponentLookup, ExactDerivedAndInterfaceLookupsAgreeWithTheCast) {
  World world;
  GameObject& object = world.CreateObject("Mixed");
  Target& plain = object.AddComponent<Target>();
  HeavyTarget& heavy = object.AddComponent<HeavyTarget>();
  Armed& armed = object.AddComponent<Armed>();
  EXPECT_EQ(object.GetComponent<Target>(), &plain);
  EXPECT_EQ(object.GetComponent<HeavyTarget>(), &heavy) << "a derived type is not its base";
  EXPECT_EQ(object.GetComponent<Armed>(), &armed);
  // Three components on the object implement the interface; the one added first is returned.
  EXPECT_EQ(object.GetComponent<IShootable>(), static_cast<IShootable*>(&plain));
  // A search by base class also returns derived components, in the order they were added.
  EXPECT_EQ(object.GetComponentsInChildren<Target>(),
            (std::vector<Target*>{&plain, static_cast<Target*>(&heavy)}));
  EXPECT_EQ(object.GetComponentsInChildren<Armed>(), (std::vector<Armed*>{&armed}));
  EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
}

TEST_F(FindTest, ChildrenByIndexAndReparentingKeepsWorldPose) {
  Transform& canvas = canvas_->GetTransform();
  EXPECT_EQ(canvas.Child(1), &win_->GetTransform());
  EXPECT_EQ(canvas.Child(3), nullptr);
  EXPECT_EQ(canvas.Child(-1), nullptr);

  GameObject& holder = world_.CreateObject("holder");
  holder.GetTransform().SetLocalPosition({10, 0, 0});
  holder.GetTransform().SetLocalRotation(Quat::Euler(0, 90, 0));
  holder.GetTransform().SetLocalScale({2, 2, 2});
  GameObject& item = world_.CreateObject("item");
  item.GetTransform().SetLocalPosition({1, 2, 3});
  // Reparenting rewrites the local pose so that the world pose stays. Relative to the holder the
  // item is at (-9, 2, 3); undoing the quarter turn gives (-3, 2, -9), and halving for the scale
  // gives a local position of (-1.5, 1, -4.5).
  ASSERT_TRUE(item.GetTransform().SetParent(holder.GetTransform()));
  const Vec3 world = item.GetTransform().Position();
  EXPECT_NEAR(world.x, 1, 1e-5f);
  EXPECT_NEAR(world.y, 2, 1e-5f);
  EXPECT_NEAR(world.z, 3, 1e-5f);
  // Under a parent scaled by 2, a world scale of 1 means a local scale of 0.5.
  EXPECT_NEAR(item.GetTransform().LossyScale().x, 1, 1e-5f);
  // The item is already a child of the holder, so the request is refused with false.
  EXPECT_FALSE(holder.GetTransform().SetParent(item.GetTransform())) << "no cycles";
}

TEST_F(FindTest, WorldPoseFollowsRotatedScaledParents) {
  GameObject& parent = world_.CreateObject("parent");
  parent.GetTransform().SetLocalRotation(Quat::Euler(0, 90, 0));
  GameObject& box = Child(parent, "box");
  box.GetTransform().SetLocalScale({80, 50, 85});
  GameObject& corner = Child(box, "corner");
  corner.GetTransform().SetLocalPosition({0.5f, 0.5f, 0.5f});
  // Local (40, 25, 42.5) turned a quarter to the right: x takes z, z takes -x.
  const Vec3 p = corner.GetTransform().Position();
  EXPECT_NEAR(p.x, 42.5f, 1e-3f);
  EXPECT_NEAR(p.y, 25.0f, 1e-3f);
  EXPECT_NEAR(p.z, -40.0f, 1e-3f);
  const Vec3 forward = box.GetTransform().Forward();
  // The box has no turn of its own, so its forward is the parent's, pointing along x; its large
  // scale does not stretch the direction.
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
  // Takes a world position, which has to be carried back through the parent's turn and the box's
  // uneven scale to become a local one.
  corner.GetTransform().SetPosition({0, 0, 0});
  EXPECT_NEAR(corner.GetTransform().Position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(corner.GetTransform().Position().z, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace eng
