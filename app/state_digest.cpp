/*
 * Folds the visible outcome of a game into one 64-bit number, so that two runs can be compared by
 * a short text. The Add functions all end in the same byte-wise hash, so the order of the calls is
 * part of the result.
 */
#include "app/state_digest.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <variant>

#include "engine/platform/memory_analytics_client.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"

namespace gunrush {

void StateDigest::AddBytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    // The exclusive-or comes before the multiplication; swapping them gives a different hash.
    hash_ ^= bytes[i];
    hash_ *= 0x100000001b3ULL;  // FNV-1a prime
  }
}

void StateDigest::AddString(const std::string& text) {
  // The length goes in first so that neighbouring strings cannot run together: "ab", "c" and "a",
  // "bc" give different byte streams.
  AddInt(static_cast<std::int64_t>(text.size()));
  AddBytes(text.data(), text.size());
}

void StateDigest::AddInt(std::int64_t value) { AddBytes(&value, sizeof value); }

void StateDigest::AddFloat(float value) {
  std::uint32_t bits = 0;
  // Hashes the exact bits, so the smallest rounding difference changes the digest, and 0.0 differs
  // from -0.0.
  std::memcpy(&bits, &value, sizeof bits);
  AddBytes(&bits, sizeof bits);
}

void StateDigest::AddWorld(eng::World& world) {
  const auto addPosition = [this](const eng::GameObject& object) {
    const eng::Vec3 position = object.GetTransform().Position();
    AddFloat(position.x);
    AddFloat(position.y);
    AddFloat(position.z);
  };
  if (eng::GameObject* object = world.FindObject("Player")) {
    if (const Player* player = object->GetComponent<Player>()) {
      addPosition(*object);
      AddInt(player->CurHp());
      AddInt(player->gunLevel);
      AddInt(player->kills);
      AddInt(player->GetIsDie() ? 1 : 0);
    }
  }
  for (const Enemy* bot : world.FindComponents<Enemy>()) {
    AddString(bot->GetGameObject().Name());
    addPosition(bot->GetGameObject());
    AddInt(bot->CurHp());
    AddInt(bot->Level);
    AddInt(bot->kills);
    AddInt(bot->GetIsDie() ? 1 : 0);
  }
  auto* memory =
      dynamic_cast<eng::MemoryAnalyticsClient*>(&world.Module<eng::PlatformServices>().Analytics());
  // Events are included only when the analytics client keeps them in memory; with another client
  // the digest covers the fighters alone.
  if (memory == nullptr) return;
  for (const auto& event : memory->Events()) {
    AddString(event.name);
    for (const auto& [key, value] : event.params) {
      AddString(key);
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        AddInt(*number);
      } else {
        AddString(std::get<std::string>(value));
      }
    }
  }
}

std::string StateDigest::Hex(std::uint64_t value) {
  // Sixteen digits and the terminating zero. Leading zeros are kept, so 255 ends in "ff" after
  // fourteen zeros and FromHex() accepts it.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::optional<std::uint64_t> StateDigest::FromHex(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Checking where parsing stopped rejects text with a valid start, such as fifteen digits
  // followed by "g".
  if (failure != std::errc{} || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace gunrush
