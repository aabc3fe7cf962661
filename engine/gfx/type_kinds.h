#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace eng::gl {

// What a walk needs to know of an object's dynamic type (which drawing kind a component is),
// worked out once per type with dynamic_casts and then looked up: a frame's walks ask thousands
// of times about a few dozen types. The types met most lately sit in direct-mapped slots in
// front of the map, so a lookup is mostly one comparison where the map hashes and probes.
template <typename Kind>
class TypeKinds {
 public:
  // The kind of `object`'s dynamic type; `classify(object)` names it the first time the type is
  // met.
  template <typename Object, typename Classify>
  Kind Of(const Object& object, Classify&& classify) {
    const std::type_info* type = &typeid(object);
    Slot& slot =
        slots_[(reinterpret_cast<std::uintptr_t>(type) / alignof(std::type_info)) % kSlots];
    if (slot.type == type) return slot.kind;
    auto found = known_.find(type);
    if (found == known_.end()) found = known_.emplace(type, classify(object)).first;
    const Kind kind = found->second;
    slot = {type, kind};
    return kind;
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    Kind kind{};
  };
  static constexpr std::size_t kSlots = 64;
  std::array<Slot, kSlots> slots_{};
  std::unordered_map<const std::type_info*, Kind> known_;
};

}  // namespace eng::gl
