// What the presentation keeps in the preference store: best points per level, learnt hints and
// the sound and vibration switches, read from a file of an older version too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/preference_store.h"
#include "game/presentation/best_scores.h"
#include "game/presentation/hint_memory.h"
#include "game/presentation/player_settings.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

class PlayerMemoryTest : public ::testing::Test {
 protected:
  std::ostringstream logText_;
  eng::Log log_{logText_};
  ScopedTempDir folder_{"gunrush-memory"};
  // Built from folder_, so it must stay declared after it.
  const std::filesystem::path file_ = folder_ / "preferences.dat";
};

TEST_F(PlayerMemoryTest, AFileFromBeforeTheseKeysReadsAsANewPlayer) {
  {
    // What an older build wrote: the nickname and nothing else.
    std::ofstream out(file_, std::ios::binary);
    // The enclosing block closes the stream, so the bytes are in the file before the store opens
    // it.
    out << eng::SerializePreferences({{"Nickname", std::string("Kiska")}});
  }
  eng::PreferenceStore store(file_, log_);
  EXPECT_EQ(store.GetString("Nickname"), "Kiska");
  const BestScores best(store);
  for (int level = 0; level < 4; ++level) EXPECT_EQ(best.Best(level), 0) << level;
  const HintMemory hints(&store);
  EXPECT_FALSE(hints.IsDone("drag"));
  // Both switches read as on while their keys are absent, so a new player starts with sound and
  // vibration.
  EXPECT_TRUE(player_settings::IsSoundEnabled(store));
  EXPECT_TRUE(player_settings::IsVibrationEnabled(store));
  // Absent keys are an ordinary case and must not put anything in the log.
  EXPECT_TRUE(logText_.str().empty()) << logText_.str();
}

TEST_F(PlayerMemoryTest, BestPointsAreKeptPerLevelAndSurviveARestart) {
  {
    // This store ends with its block, before the second one opens the same file, so the checks
    // below see only what Save wrote.
    eng::PreferenceStore store(file_, log_);
    store.SetString("Nickname", "Kiska");
    BestScores best(store);
    // Levels count from 0 in calls but from 1 in the keys: level 0 is kept under "best.level1".
    EXPECT_TRUE(best.Offer(0, 5));
    EXPECT_FALSE(best.Offer(0, 3)) << "a lower score keeps the best";
    EXPECT_FALSE(best.Offer(0, 5)) << "an equal one is no new best";
    EXPECT_TRUE(best.Offer(3, 2));
    // Level 2 has no record and reads as 0, and an offer has to be greater than the best to be
    // taken.
    EXPECT_FALSE(best.Offer(2, 0)) << "no points is no best";
    // The temporary writes through to the store, so the mark outlives it.
    HintMemory(&store).MarkDone("fire");
    player_settings::SetVibrationEnabled(store, false);
    ASSERT_TRUE(store.Save());
  }
  eng::PreferenceStore store(file_, log_);
  const BestScores best(store);
  EXPECT_EQ(best.Best(0), 5);
  EXPECT_EQ(best.Best(1), 0);
  EXPECT_EQ(best.Best(3), 2);
  EXPECT_EQ(store.GetInt("best.level1"), 5) << "keyed by the level as players see it";
  EXPECT_EQ(store.GetInt("best.level4"), 2);
  EXPECT_TRUE(HintMemory(&store).IsDone("fire"));
  EXPECT_EQ(store.GetInt("hints.fire"), 1);
  EXPECT_FALSE(player_settings::IsVibrationEnabled(store));
  EXPECT_EQ(store.GetString("Nickname"), "Kiska");
}

TEST_F(PlayerMemoryTest, AKeyOfAnotherTypeReadsAsItsDefault) {
  eng::PreferenceStore store({}, log_);
  store.SetString("best.level1", "lots");
  store.SetString("vibration.enabled", "no");
  EXPECT_EQ(BestScores(store).Best(0), 0);
  EXPECT_TRUE(player_settings::IsVibrationEnabled(store));
  // The text under the key counts as a best of 0, so 1 beats it, and the accepted offer replaces
  // the text with a number.
  EXPECT_TRUE(BestScores(store).Offer(0, 1));
  EXPECT_EQ(store.GetInt("best.level1"), 1);
  EXPECT_FALSE(HintMemory(nullptr).IsDone("drag")) << "without a store every hint shows";
}

}  // namespace
}  // namespace gunrush
