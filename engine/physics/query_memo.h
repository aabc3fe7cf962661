#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/physics/collider_proxy.h"
#include "engine/physics/shape_cast.h"

namespace eng {

// Where recent ray and sphere casts left the static set, so that a cast asked again with the
// same bits, while the static set has not changed, goes straight on to the moving set. Fighters
// probe the ground at every frame, but their bodies move only at the physics steps, which come
// at a lower rate: many probes repeat the one of the frame before, and the static set (the
// arena) almost never changes.
class QueryMemo {
 public:
  // Where a walk stands: the proxy found so far (null for none), its hit, and the distance that
  // bounds the rest of the walk. The proxy lives in its set's storage, which stays in place
  // while the set's change count (ProxySet::Changes) stands still.
  struct Found {
    const ColliderProxy* proxy = nullptr;
    ShapeHit hit;
    float limit = 0.0f;
  };
  // A cast's inputs as bits: casts with equal keys walk the same way. A ray and a sphere cast
  // never share one: a ray's inflate is 0, a sphere's its radius, which is above 0.
  struct Key {
    // Two words in each, so that a key is built, compared and hashed in a few 64-bit steps. As
    // many 32-bit stores read back by the compare's wider loads would stall every cast.
    std::array<std::uint64_t, 5> words{};

    static Key Of(const Vec3& origin, const Vec3& unit, float inflate, float maxDistance,
                  std::uint32_t layerMask, bool seeTriggers) {
      return {{Pair(Bits(origin.x), Bits(origin.y)), Pair(Bits(origin.z), Bits(unit.x)),
               Pair(Bits(unit.y), Bits(unit.z)), Pair(Bits(inflate), Bits(maxDistance)),
               Pair(layerMask, seeTriggers ? 1u : 0u)}};
    }
    // Every word compared, without an early exit: cheaper than a call to compare memory.
    bool operator==(const Key& other) const {
      return ((words[0] ^ other.words[0]) | (words[1] ^ other.words[1]) |
              (words[2] ^ other.words[2]) | (words[3] ^ other.words[3]) |
              (words[4] ^ other.words[4])) == 0;
    }
    // Each word times its own odd constant, summed: the products do not wait on each other, as
    // a chain of multiplications would, and every cast waits on its slot. The top bits of each
    // product depend on every bit of its word.
    std::uint64_t Hash() const {
      return words[0] * 0x9e3779b97f4a7c15ull + words[1] * 0xc2b2ae3d27d4eb4full +
             words[2] * 0x165667b19e3779f9ull + words[3] * 0xd6e8feb86659fd93ull +
             words[4] * 0xff51afd7ed558ccdull;
    }

   private:
    static std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
    static std::uint64_t Pair(std::uint32_t low, std::uint32_t high) {
      return std::uint64_t{low} | (std::uint64_t{high} << 32);
    }
  };
  class Entry {
   public:
    // Where the static walk of this entry's cast ended holds at the static set's change count.
    bool Holds(std::uint64_t staticChanges) const {
      return kept_ && staticChanges_ == staticChanges;
    }
    void Keep(std::uint64_t staticChanges, const Found& found) {
      staticChanges_ = staticChanges;
      afterStatics = found;
      kept_ = true;
    }

    Found afterStatics;

   private:
    friend class QueryMemo;
    Key key_;
    std::uint64_t staticChanges_ = 0;
    bool kept_ = false;
  };

  QueryMemo() : entries_(std::size_t{1} << kSlotBits) {}
  // The entry of the key's cast; one that held another key's is emptied first.
  Entry& SlotFor(const Key& key) {
    // The multiplications of the hash leave their best-mixed bits at the top.
    Entry& entry = entries_[static_cast<std::size_t>(key.Hash() >> (64 - kSlotBits))];
    if (!(entry.key_ == key)) {
      entry.key_ = key;
      entry.kept_ = false;
    }
    return entry;
  }

 private:
  // Enough for every cast of a frame in a busy arena, few of them sharing a slot.
  static constexpr int kSlotBits = 8;
  std::vector<Entry> entries_;
};

}  // namespace eng
