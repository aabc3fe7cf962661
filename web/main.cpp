#include <emscripten.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/web/main_loop.h"
#include "engine/gfx/web/page_status.h"
#include "web/web_game.h"

namespace {

// clang-format off
// The page's "?seed=N" as text in memory the caller frees; null without one.
EM_JS(char*, PageSeedText, (), {
  var seed = new URLSearchParams(window.location.search).get('seed');
  if (seed === null) return 0;
  var size = lengthBytesUTF8(seed) + 1;
  var text = _malloc(size);
  stringToUTF8(seed, text, size);
  return text;
});
// clang-format on

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

// A run that repeats (for tests, and for a bug report) from the seed in the page's address.
std::optional<std::uint64_t> PageSeed() {
  const std::unique_ptr<char, FreeDeleter> text(PageSeedText());
  if (text == nullptr) return std::nullopt;
  const std::string_view digits(text.get());
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return seed;
}

}  // namespace

int main() {
  gunrush::WebGameOptions options;
  options.seed = PageSeed();
  std::string error;
  std::shared_ptr<gunrush::WebGame> game = gunrush::WebGame::Create(options, error);
  if (game == nullptr) {
    eng::web::ShowPageMessage("Gunrush cannot start here: " + error);
    return 1;
  }
  // The loop keeps the game for the page's whole life; main returns to the browser.
  eng::web::RunMainLoop([game](const eng::web::FrameTiming& timing) { game->Frame(timing); });
  return 0;
}
