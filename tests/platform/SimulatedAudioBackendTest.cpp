#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "platform/SimulatedAudioBackend.h"

namespace orbiclast {
namespace {

std::shared_ptr<const AudioClip> clipOf(double seconds, const char* name = "clip") {
    return std::make_shared<const AudioClip>(
        name, 44100, 1, std::vector<float>(static_cast<size_t>(seconds * 44100), 0.1f));
}

// Advances in 50 Hz frames, the way a headless run does.
void runFrames(SimulatedAudioBackend& audio, int frames) {
    for (int i = 0; i < frames; ++i) audio.advance(0.02);
}

class SimulatedAudio : public testing::Test {
protected:
    SimulatedAudioBackend audio;
    AudioSourceId main = audio.createSource(AudioBus::Effects);
    AudioSourceId laser = audio.createSource(AudioBus::Effects);
};

TEST_F(SimulatedAudio, OneShotIsBusyForExactlyItsDuration) {
    audio.playOneShot(main, clipOf(0.5), 1.0f);
    EXPECT_TRUE(audio.isPlaying(main));
    runFrames(audio, 24);  // 0.48 s
    EXPECT_TRUE(audio.isPlaying(main));
    runFrames(audio, 1);  // 0.50 s: the clip has just ended
    EXPECT_FALSE(audio.isPlaying(main));
    EXPECT_TRUE(audio.sounds(main).empty());
}

TEST_F(SimulatedAudio, OverlappingOneShotsKeepTheSourceBusyUntilTheLastEnds) {
    audio.playOneShot(main, clipOf(0.5), 1.0f);
    runFrames(audio, 15);  // 0.3 s
    audio.playOneShot(main, clipOf(0.5), 1.0f);
    EXPECT_EQ(audio.sounds(main).size(), 2u);
    runFrames(audio, 10);  // 0.5 s: the first has ended
    EXPECT_EQ(audio.sounds(main).size(), 1u);
    EXPECT_TRUE(audio.isPlaying(main));
    runFrames(audio, 15);  // 0.8 s
    EXPECT_FALSE(audio.isPlaying(main));
    EXPECT_EQ(audio.startedCount(main), 2u);
}

TEST_F(SimulatedAudio, LoopSoundsUntilStoppedAndRestartsWhenPlayedAgain) {
    audio.play(laser, clipOf(0.25), true);
    runFrames(audio, 500);  // 10 s, forty times the clip
    EXPECT_TRUE(audio.isPlaying(laser));

    audio.play(laser, clipOf(0.25), true);  // the source's own voice is replaced, not doubled
    const auto sounds = audio.sounds(laser);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_DOUBLE_EQ(sounds[0].startTime(), audio.now());
    EXPECT_FALSE(sounds[0].oneShot);

    audio.stop(laser);
    EXPECT_FALSE(audio.isPlaying(laser));
}

TEST_F(SimulatedAudio, OwnVoiceAndOneShotsShareTheSourceButNotTheVoice) {
    audio.playOneShot(main, clipOf(1.0), 1.0f);
    audio.play(main, clipOf(0.1), false);
    audio.play(main, clipOf(0.1), false);
    EXPECT_EQ(audio.sounds(main).size(), 2u);  // one one-shot, one own voice
    runFrames(audio, 10);                      // the own voice has ended, the one-shot not
    EXPECT_TRUE(audio.isPlaying(main));
    runFrames(audio, 40);
    EXPECT_FALSE(audio.isPlaying(main));
}

TEST_F(SimulatedAudio, StoppingOneSourceLeavesTheOtherAlone) {
    audio.play(laser, clipOf(1.0), true);
    audio.playOneShot(main, clipOf(1.0), 1.0f);
    audio.playOneShot(main, clipOf(2.0), 1.0f);

    audio.stop(main);
    EXPECT_FALSE(audio.isPlaying(main));
    EXPECT_TRUE(audio.isPlaying(laser));

    audio.playOneShot(main, clipOf(1.0), 1.0f);
    audio.stop(laser);
    EXPECT_FALSE(audio.isPlaying(laser));
    EXPECT_TRUE(audio.isPlaying(main));
}

TEST(SimulatedAudioVolume, SoundIsHeardAtBusTimesSourceTimesScale) {
    const struct {
        float master, effects, music;
        bool muted;
        AudioBus bus;
        float source, scale, expected;
    } cases[] = {
        {1, 1, 1, false, AudioBus::Effects, 1, 1, 1},
        {1, 1, 1, false, AudioBus::Effects, 1, 0.2f, 0.2f},
        {1, 1, 1, false, AudioBus::Effects, 0.5f, 0.2f, 0.1f},
        {0.5f, 0.8f, 0.1f, false, AudioBus::Effects, 1, 1, 0.4f},
        {0.5f, 0.8f, 0.1f, false, AudioBus::Music, 1, 1, 0.05f},
        {0.5f, 0.8f, 0.1f, false, AudioBus::Music, 0.5f, 1, 0.025f},
        {1, 1, 1, true, AudioBus::Effects, 1, 1, 0},
        {1, 1, 1, false, AudioBus::Effects, 1, 3.0f, 1},  // scales above 1 are clamped
    };
    for (const auto& c : cases) {
        SimulatedAudioBackend audio;
        audio.setSettings({c.master, c.effects, c.music, c.muted});
        const AudioSourceId source = audio.createSource(c.bus, c.source);
        audio.playOneShot(source, clipOf(1.0), c.scale);
        ASSERT_EQ(audio.sounds(source).size(), 1u);
        EXPECT_NEAR(audio.effectiveVolume(audio.sounds(source)[0]), c.expected, 1e-6)
            << "master " << c.master << " source " << c.source << " scale " << c.scale;
    }
}

TEST_F(SimulatedAudio, VolumeChangesReachSoundsAlreadyPlaying) {
    audio.play(laser, clipOf(1.0), true);
    audio.setSourceVolume(laser, 0.5f);
    EXPECT_FLOAT_EQ(audio.effectiveVolume(audio.sounds(laser)[0]), 0.5f);
    audio.setSettings({.masterVolume = 0.5f, .effectsVolume = 1, .musicVolume = 1, .muted = false});
    EXPECT_FLOAT_EQ(audio.effectiveVolume(audio.sounds(laser)[0]), 0.25f);
    audio.setSourceBus(laser, AudioBus::Music);
    audio.setSettings({.masterVolume = 1, .effectsVolume = 1, .musicVolume = 0, .muted = false});
    EXPECT_FLOAT_EQ(audio.effectiveVolume(audio.sounds(laser)[0]), 0.0f);
    EXPECT_TRUE(audio.isPlaying(laser));  // silent is not stopped
}

TEST_F(SimulatedAudio, BadCallsAreIgnored) {
    Log::clearLines();
    audio.playOneShot(main, nullptr, 1.0f);
    audio.play(main, nullptr, true);
    audio.playOneShot(main, std::make_shared<const AudioClip>(), 1.0f);
    EXPECT_FALSE(audio.isPlaying(main));
    EXPECT_EQ(audio.startedCount(main), 0u);
    int nullClipLines = 0;
    for (const auto& line : Log::lines())
        nullClipLines += line.find("without a clip") != std::string::npos;
    EXPECT_EQ(nullClipLines, 1);

    audio.playOneShot(999, clipOf(1.0), 1.0f);
    audio.stop(999);
    audio.setSourceVolume(999, 0.5f);
    EXPECT_FALSE(audio.isPlaying(999));

    audio.playOneShot(main, clipOf(1.0), 1.0f);
    audio.advance(-5.0);
    audio.advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(audio.now(), 0.0);

    audio.destroySource(main);
    EXPECT_FALSE(audio.isPlaying(main));
    audio.playOneShot(main, clipOf(1.0), 1.0f);
    EXPECT_TRUE(audio.sounds().empty());
}

}  // namespace
}  // namespace orbiclast
