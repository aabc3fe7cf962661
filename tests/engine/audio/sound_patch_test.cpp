/*
 * Checks the path from a sound's JSON file to samples: parsing into a SoundPatch, rendering by
 * Synthesize, and SoundBank::Load, which does this for a whole folder. The game's own sounds are
 * held to rules of length, level and a quiet ending, and a silent bank is compared with the
 * rendered one. Faulty patches must yield a message that names the field, to which the bank adds
 * the file. The last test reads back the bytes of an encoded WAV file.
 */
#include "engine/audio/sound_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/sound_bank.h"
#include "engine/audio/synthesizer.h"
#include "engine/audio/wav_writer.h"
#include "tests/scoped_temp_dir.h"

namespace eng {
namespace {

const std::filesystem::path kSounds =
    std::filesystem::path(GUNRUSH_CONTENT_DIR) / "resources/Sounds";

// Every effect of the game renders to something audible, exactly as long as its file says, and
// never past full scale.
TEST(SoundBank, EveryContentSoundIsAudibleWithinItsLengthAndNeverClips) {
  std::vector<std::string> errors;
  const SoundBank bank = SoundBank::Load(kSounds, "Sounds", errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Stops here if the folder yields too few sounds, since the loop below would pass without
  // checking anything on an empty bank.
  ASSERT_GE(bank.Count(), 18);
  for (int i = 0; i < bank.Count(); ++i) {
    const SoundPatch& patch = bank.Patch(i);
    const SoundClip& clip = bank.Clip(i);
    SCOPED_TRACE(patch.name);
    // Allows one sample of difference, because a duration in seconds need not fall on a whole
    // number of samples.
    EXPECT_NEAR(clip.Seconds(), patch.duration, 1.0f / static_cast<float>(clip.sampleRate));
    EXPECT_LE(clip.Peak(), 1.0f);
    // The rendered peak is brought to the patch's gain, so a gain of 0.5 must give a peak of 0.5
    // whatever the layers add up to.
    EXPECT_NEAR(clip.Peak(), patch.gain, 1e-4f);
    // Audible: a tenth of the samples at least a hundredth of full scale.
    const auto loud = std::count_if(clip.samples.begin(), clip.samples.end(),
                                    [](float s) { return std::abs(s) > 0.01f; });
    EXPECT_GT(loud, static_cast<long>(clip.samples.size() / 10));
    // Ends quietly: the last sample must not click.
    EXPECT_LT(std::abs(clip.samples.back()), 0.01f);
  }
}

// A bank for an output that only keeps time holds the same sounds with clips exactly as long as
// the rendered ones, so its voices end when they would have, and silent.
TEST(SoundBank, SilentClipsKeepEachRenderedLengthToTheSample) {
  std::vector<std::string> errors;
  const SoundBank rendered = SoundBank::Load(kSounds, "Sounds", errors);
  const SoundBank silent = SoundBank::Load(kSounds, "Sounds", errors, SoundBank::kDefaultSampleRate,
                                           SoundBank::Clips::kSilent);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(silent.Count(), rendered.Count());
  for (int i = 0; i < rendered.Count(); ++i) {
    SCOPED_TRACE(rendered.Patch(i).name);
    EXPECT_EQ(silent.Patch(i).name, rendered.Patch(i).name);
    // The silent clip is asked for its frames, not for the size of its sample list, which it is
    // not required here to fill.
    EXPECT_EQ(silent.Clip(i).Frames(), rendered.Clip(i).samples.size());
    EXPECT_EQ(silent.Clip(i).Seconds(), rendered.Clip(i).Seconds());
    EXPECT_EQ(silent.Clip(i).sampleRate, rendered.Clip(i).sampleRate);
    EXPECT_EQ(silent.Clip(i).Peak(), 0.0f);
  }
}

TEST(SoundBank, TheSameFileAlwaysRendersTheSameSamples) {
  std::string error;
  const auto patch = LoadSoundPatchFile(kSounds / "Shotgun.json", error);
  ASSERT_TRUE(patch) << error;
  // Exact equality of two renderings in one process: state carried over from the first call, such
  // as a running noise generator, would make the second differ.
  EXPECT_EQ(Synthesize(*patch).samples, Synthesize(*patch).samples);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The error is compared as a whole, not searched for.
struct BadPatch {
  const char* name;
  const char* json;
  const char* error;
};

class SoundPatchError : public testing::TestWithParam<BadPatch> {};

TEST_P(SoundPatchError, NamesTheField) {
  std::string error;
  // The "x" turns up in none of the expected messages: the parser reports the field alone, and
  // putting the file in front is left to the bank.
  const auto patch = ParseSoundPatch(nlohmann::json::parse(GetParam().json), "x", error);
  EXPECT_FALSE(patch);
  EXPECT_EQ(error, GetParam().error);
}

constexpr const char* kLayer = R"({"wave": "sine", "frequency": 440, "length": 0.1})";

// Several cases have an empty layer list besides their named fault. They pass because duration,
// gain, group and limit are reported ahead of the layers, so moving the layer check forward would
// change their messages.
INSTANTIATE_TEST_SUITE_P(
    SoundPatch, SoundPatchError,
    testing::Values(
        BadPatch{"MissingDuration", R"({"layers": [{"wave": "noise", "length": 0.1}]})",
                 "duration: is missing"},
        BadPatch{"DurationTooLong", R"({"duration": 9, "layers": []})",
                 "duration: expected a number from 0.02 to 4"},
        BadPatch{"GainAboveOne", R"({"duration": 1, "gain": 1.5, "layers": []})",
                 "gain: expected a number from 0.05 to 1"},
        BadPatch{"UnknownGroup", R"({"duration": 1, "group": "voice", "layers": []})",
                 "group: expected one of \"effects\" \"interface\" \"music\""},
        BadPatch{"NoLayers", R"({"duration": 1})", "layers: is missing"},
        BadPatch{"EmptyLayers", R"({"duration": 1, "layers": []})",
                 "layers: expected a list of 1 to 6 layers"},
        BadPatch{"PitchedLayerWithoutFrequency",
                 R"({"duration": 1, "layers": [{"wave": "saw", "length": 0.1}]})",
                 "layers[0].frequency: is missing"},
        BadPatch{"FrequencyBelowHearing",
                 R"({"duration": 1, "layers": [{"wave": "sine", "frequency": 5, "length": 0.1}]})",
                 "layers[0].frequency: expected a number from 20 to 16000"},
        BadPatch{"SecondLayerRepeatNotWhole",
                 R"({"duration": 1, "layers": [{"wave": "noise", "length": 0.1},
                    {"wave": "noise", "length": 0.1, "repeat": 2.5}]})",
                 "layers[1].repeat: expected a whole number from 1 to 16"},
        BadPatch{"MisspeltLayerParameter",
                 R"({"duration": 1, "layers": [{"wave": "noise", "length": 0.1, "lowPass": 300}]})",
                 "layers[0].lowPass: is not a sound parameter"},
        BadPatch{"LimitZero", R"({"duration": 1, "limit": 0, "layers": []})",
                 "limit: expected a whole number from 1 to 16"}),
    [](const testing::TestParamInfo<BadPatch>& info) { return info.param.name; });

TEST(SoundBank, ABrokenFileIsLeftOutWithOneLineNamingItAndTheField) {
  const ScopedTempDir folder("gunrush-sound-bank");
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before the bank loads the folder.
  std::ofstream(folder / "Good.json") << R"({"duration": 0.1, "layers": [)" << kLayer << "]}";
  std::ofstream(folder / "Bad.json")
      << R"({"duration": 0.1, "layers": [{"wave": "sine", "frequency": 440, "length": -1}]})";
  std::vector<std::string> errors;
  // The second argument is the folder name for messages: the error below begins with it and not
  // with the temporary path.
  const SoundBank bank = SoundBank::Load(folder.Path(), "resources/Sounds", errors);
  EXPECT_EQ(bank.Count(), 1);
  EXPECT_GE(bank.Find("Good"), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "resources/Sounds/Bad.json: layers[0].length: expected a number from 0.005 to 4");
}

TEST(WavWriter, WritesA16BitMonoPcmHeaderAndTheSamples) {
  SoundClip clip;
  clip.sampleRate = 22050;
  clip.samples = {0.0f, 1.0f, -1.0f};
  const std::string bytes = EncodeWav(clip);
  // A header of 44 bytes, then three samples of two bytes each. The samples therefore start at
  // offsets 44, 46 and 48.
  ASSERT_EQ(bytes.size(), 44u + 6u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  // A plain char may be signed; without the cast a byte above 127 would turn negative and spoil
  // the values put together below.
  const auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Low byte first. The two lower bytes are enough, as 22050 is below 65536.
  EXPECT_EQ(u8(24) | (u8(25) << 8), 22050);  // frames per second
  EXPECT_EQ(u8(46) | (u8(47) << 8), 32767);  // full scale
  // In two's complement 65536 - 32767 = 32769, so full scale is the same distance from zero both
  // ways.
  EXPECT_EQ(u8(48) | (u8(49) << 8), 32769);  // -32767 as 16 bits
}

}  // namespace
}  // namespace eng
