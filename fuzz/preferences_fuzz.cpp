// Fuzzes the preferences file format from both ends.
//
// The input is first read as a file: whatever ParsePreferences accepts must serialise and parse
// back to the same entries, bit for bit. Then the same bytes are read as a recipe for entries
// (keys and values holding newlines, the end marker, digits), and those must survive a round
// trip too, so the writer meets text a file corpus would seldom hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/platform/preference_store.h"

namespace {

[[noreturn]] void Broken(std::string_view origin, std::string_view promise) {
  std::fprintf(stderr, "preferences_fuzz: %.*s: %.*s\n", static_cast<int>(origin.size()),
               origin.data(), static_cast<int>(promise.size()), promise.data());
  std::abort();
}

// Floats compare by bit pattern: NaN must equal itself and -0 must not equal 0.
bool SameValue(const eng::PreferenceValue& a, const eng::PreferenceValue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* number = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*number) ==
           std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

bool SameEntries(const eng::PreferenceEntries& a, const eng::PreferenceEntries& b) {
  if (a.size() != b.size()) return false;
  for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
    if (left->first != right->first || !SameValue(left->second, right->second)) return false;
  }
  return true;
}

void CheckRoundTrip(std::string_view origin, const eng::PreferenceEntries& entries) {
  const std::string bytes = eng::SerializePreferences(entries);
  const auto back = eng::ParsePreferences(bytes);
  if (!back) Broken(origin, "a serialised file does not parse");
  if (!SameEntries(entries, *back)) Broken(origin, "entries changed in a round trip");
  if (eng::SerializePreferences(*back) != bytes) Broken(origin, "serialising is not stable");
}

// Every key and string value is a stretch of the file, so together they cannot outgrow it.
void CheckFitsInput(const eng::PreferenceEntries& entries, std::size_t inputSize) {
  std::size_t bytes = 0;
  for (const auto& [key, value] : entries) {
    bytes += key.size();
    if (const auto* text = std::get_if<std::string>(&value)) bytes += text->size();
  }
  if (bytes > inputSize) Broken("file", "parsed more bytes than the file holds");
}

eng::PreferenceEntries EntriesFrom(FuzzedDataProvider& recipe) {
  constexpr std::size_t kMaxKeyBytes = 64;
  constexpr std::size_t kMaxTextBytes = 256;
  eng::PreferenceEntries entries;
  while (recipe.remaining_bytes() > 0) {
    std::string key = recipe.ConsumeRandomLengthString(kMaxKeyBytes);
    switch (recipe.ConsumeIntegralInRange(0, 2)) {
      case 0:
        entries.insert_or_assign(std::move(key), recipe.ConsumeRandomLengthString(kMaxTextBytes));
        break;
      case 1:
        entries.insert_or_assign(std::move(key), recipe.ConsumeIntegral<int>());
        break;
      default:
        entries.insert_or_assign(std::move(key),
                                 std::bit_cast<float>(recipe.ConsumeIntegral<std::uint32_t>()));
        break;
    }
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  if (const auto parsed = eng::ParsePreferences(file)) {
    CheckFitsInput(*parsed, size);
    CheckRoundTrip("file", *parsed);
  }
  FuzzedDataProvider recipe(data, size);
  CheckRoundTrip("recipe", EntriesFrom(recipe));
  return 0;
}
