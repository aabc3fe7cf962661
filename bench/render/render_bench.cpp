// What one drawn frame of a crowded match costs: 64 bots, 500 bullets and 2,000 particles in the
// match scene with its HUD, drawn offscreen at 540 x 960. Figures are per frame (milliseconds),
// with the frame's draw calls and instances as counters, so runs compare directly:
// - BM_PrepareAndSubmitFrame: the renderer's CPU time for one frame (the scene walk, posing,
//   widget layout and every GL call), without waiting for the frame to be finished;
// - BM_WalkScene: the scene walk and posing alone;
// - BM_PaintWidgets: laying out and queuing the quads of the frame's canvases (the HUD and the
//   name plates) alone, with the quads per frame as a counter; /1 with the name plates moving
//   from frame to frame, as they do over running fighters;
// - BM_FrameIncludingFinish: a frame until the driver has finished it, wall clock.
//
// Machines without a GPU draw with Mesa's software rasteriser, which shades every vertex on the
// calling thread inside the draw calls: there the GL calls would measure the emulated GPU, not
// the renderer. So by default the driver runs in Mesa's no-op mode (GALLIUM_NOOP), which takes
// every call and its data as a driver would and then discards the drawing. Set
// GUNRUSH_BENCH_RASTER=1 to measure with the real rasteriser instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/game_rendering.h"
#include "engine/animation/animator.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/offscreen_context.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/scene_collector.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/gfx/sprite_textures.h"
#include "engine/gfx/widget_painter.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_systems.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "game/match/level.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kBots = 64;
constexpr int kBullets = 500;
constexpr int kEmitters = 20;
// Each emitter keeps about rate x lifetime particles alive: 20 x 100 = 2,000.
constexpr float kEmitterRate = 100.0f;
constexpr float kParticleLifetime = 1.0f;
constexpr float kArenaHalf = 26.0f;

// The match scene of the hardest level, filled up to 64 bots with more copies of the bot
// template, 500 bullets in flight and 20 smoke emitters, their particles simulated for a second.
// Nothing runs the game's frames: the picture stays the same, so every frame costs the same.
class CrowdedMatch {
 public:
  CrowdedMatch() : app_(Options(), log_) {
    log_.SetQuiet(true);
    context_ = eng::gl::OffscreenContext::Create(kWidth, kHeight, error_);
    if (context_ == nullptr) return;
    renderer_ = eng::gl::SceneRenderer::Create(gunrush::GameRendering(), error_);
    if (renderer_ == nullptr) return;
    gunrush::Level::Reset(gunrush::Level::kHighestLevel);
    if (!app_.Start("Main")) {
      error_ = "the match scene did not load";
      return;
    }
    eng::World& world = app_.World();
    world.Module<eng::UiSystem>().SetScreenSize({kWidth, kHeight});
    if (!AddBots() || !AddBullets()) return;
    AddSmoke();
    PoseTheBots();
    isReady_ = true;
  }

  bool IsReady() const { return isReady_; }
  const std::string& Error() const { return error_; }
  eng::World& World() { return app_.World(); }
  eng::gl::SceneRenderer& Renderer() { return *renderer_; }
  int Bots() { return static_cast<int>(World().FindComponents<eng::Animator>().size()) - 1; }

 private:
  static gunrush::GameAppOptions Options() {
    gunrush::GameAppOptions options;
    options.keepAnalyticsInMemory = true;
    options.keepPreferencesInMemory = true;
    return options;
  }

  bool AddBots() {
    auto bot = app_.Loader().BuildTemplate("Characters/Bot", error_);
    if (bot == nullptr) return false;
    eng::World& world = app_.World();
    eng::Random& random = world.GetRandom();
    for (int i = Bots(); i < kBots; ++i) {
      const eng::Vec3 at{random.Range(-kArenaHalf, kArenaHalf), 0.32f,
                         random.Range(-kArenaHalf, kArenaHalf)};
      world.Clone(*bot, at, eng::Quat::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f))
          .SetName("CrowdBot_" + std::to_string(i));
    }
    return true;
  }

  bool AddBullets() {
    auto bullet = app_.Loader().BuildTemplate("bullet", error_);
    if (bullet == nullptr) return false;
    eng::World& world = app_.World();
    eng::Random& random = world.GetRandom();
    for (int i = 0; i < kBullets; ++i) {
      const eng::Vec3 at{random.Range(-kArenaHalf, kArenaHalf), 1.2f,
                         random.Range(-kArenaHalf, kArenaHalf)};
      world.Clone(*bullet, at, eng::Quat::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f));
    }
    return true;
  }

  void AddSmoke() {
    eng::World& world = app_.World();
    for (int i = 0; i < kEmitters; ++i) {
      eng::GameObject& emitter = world.CreateObject("Smoke_" + std::to_string(i));
      emitter.GetTransform().SetPosition({static_cast<float>(i % 5) * 8.0f - 16.0f, 0.5f,
                                          static_cast<float>(i / 5) * 8.0f - 12.0f});
      auto& system = emitter.AddComponent<eng::ParticleSystem>();
      system.simulationSpace = eng::SimulationSpace::kWorld;
      system.startLifetime = eng::FloatRange(kParticleLifetime);
      system.startSpeed = eng::FloatRange(1.0f);
      system.startSize = eng::FloatRange(0.4f);
      system.emission.rateOverTime = kEmitterRate;
      system.maxParticles = 200;
    }
    auto& particles = world.Module<eng::ParticleSystems>();
    for (int step = 0; step < 100; ++step) particles.ParticleStep(kParticleLifetime / 100.0f);
  }

  // Running, boosting and fallen fighters, so the rigs are posed as in a match.
  void PoseTheBots() {
    int i = 0;
    for (eng::Animator* animator : app_.World().FindComponents<eng::Animator>()) {
      animator->SetBool("isMove", i % 4 != 0);
      animator->SetBool("BoostSpeed", i % 4 == 1);
      if (i % 8 == 7) animator->Play("Die");
      ++i;
    }
  }

  std::string error_;
  // Declared before the renderer, so its GL objects go first.
  std::unique_ptr<eng::gl::OffscreenContext> context_;
  std::unique_ptr<eng::gl::SceneRenderer> renderer_;
  eng::Log log_{std::cerr};
  gunrush::GameApp app_;
  bool isReady_ = false;
};

bool IsRasterising() {
  const char* raster = std::getenv("GUNRUSH_BENCH_RASTER");
  return raster != nullptr && std::string(raster) == "1";
}

void Report(benchmark::State& state, CrowdedMatch& match, const eng::gl::DrawStats& stats) {
  state.SetLabel(IsRasterising() ? "software rasteriser" : "no-op driver");
  const eng::gl::FrameScene& frame = match.Renderer().LastFrame();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["instances"] = stats.instances;
  state.counters["bots"] = match.Bots();
  state.counters["meshes"] = static_cast<double>(frame.MeshInstanceCount());
  state.counters["particles"] = static_cast<double>(frame.particleCount);
  state.counters["objects"] = static_cast<double>(frame.objectCount);
}

void BM_PrepareAndSubmitFrame(benchmark::State& state) {
  CrowdedMatch match;
  if (!match.IsReady()) return state.SkipWithError(match.Error().c_str());
  eng::gl::DrawStats stats = match.Renderer().Render(match.World(), {kWidth, kHeight});
  glFinish();
  for (auto _ : state) {
    stats = match.Renderer().Render(match.World(), {kWidth, kHeight});
    // The rasteriser's work is not the frame's CPU cost: let it finish off the clock.
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  Report(state, match, stats);
}
BENCHMARK(BM_PrepareAndSubmitFrame)->Unit(benchmark::kMillisecond);

void BM_WalkScene(benchmark::State& state) {
  CrowdedMatch match;
  if (!match.IsReady()) return state.SkipWithError(match.Error().c_str());
  eng::gl::SceneCollector collector;
  collector.SetShadowGroundMask(gunrush::kGroundLayers);
  eng::gl::FrameScene frame;
  for (auto _ : state) {
    collector.Collect(match.World(), frame);
    benchmark::DoNotOptimize(frame.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.MeshInstanceCount());
  state.counters["rigs"] = static_cast<double>(collector.RigCount());
}
BENCHMARK(BM_WalkScene)->Unit(benchmark::kMillisecond);

void BM_PaintWidgets(benchmark::State& state) {
  CrowdedMatch match;
  if (!match.IsReady()) return state.SkipWithError(match.Error().c_str());
  eng::gl::SceneCollector collector;
  eng::gl::FrameScene frame;
  collector.Collect(match.World(), frame);
  std::string error;
  auto atlas = eng::gl::GlyphAtlas::Load(gunrush::GameRendering().fontFile,
                                         eng::gl::GlyphAtlas::kDefaultPixelHeight, error);
  auto quads = eng::gl::QuadBatch::Build(eng::gl::ShaderDialect::kEs300, error);
  if (!atlas || !quads) return state.SkipWithError(error.c_str());
  eng::gl::SpriteTextures textures;
  eng::gl::WidgetPainter painter{*atlas, textures};
  const eng::Vec2 size{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  std::size_t quadCount = 0;
  // With an argument of 1 the world canvases move a little from frame to frame, as the name
  // plates over running fighters do.
  const bool isMoving = state.range(0) != 0;
  float shift = 0.0f;
  for (auto _ : state) {
    if (isMoving) shift = shift == 0.0f ? 0.01f : 0.0f;
    for (const eng::gl::CanvasSurface& surface : frame.worldCanvases) {
      const eng::Vec3 origin = surface.origin + eng::Vec3{shift, 0.0f, 0.0f};
      painter.Paint(*surface.canvas, {}, {origin, surface.axisX, surface.axisY}, *quads);
    }
    for (const eng::Canvas* canvas : frame.screenCanvases) {
      painter.Paint(*canvas, size, eng::gl::SurfaceMap{}, *quads);
    }
    quadCount = quads->QuadCount();
    quads->Clear();
    painter.EndFrame();
    textures.EndFrame();
  }
  state.counters["quads"] = static_cast<double>(quadCount);
  state.counters["canvases"] =
      static_cast<double>(frame.worldCanvases.size() + frame.screenCanvases.size());
}
BENCHMARK(BM_PaintWidgets)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameIncludingFinish(benchmark::State& state) {
  CrowdedMatch match;
  if (!match.IsReady()) return state.SkipWithError(match.Error().c_str());
  eng::gl::DrawStats stats;
  for (auto _ : state) {
    stats = match.Renderer().Render(match.World(), {kWidth, kHeight});
    glFinish();
  }
  Report(state, match, stats);
}
BENCHMARK(BM_FrameIncludingFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Before the first context: the driver reads it when it loads.
  if (!IsRasterising()) setenv("GALLIUM_NOOP", "1", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
