#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Log.h"
#include "platform/MixerAudioBackend.h"
#include "platform/SimulatedAudioBackend.h"

namespace orbiclast {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Long enough never to end on its own while a test runs.
std::shared_ptr<const AudioClip> longClip() {
    return std::make_shared<const AudioClip>("long", 22050, 1,
                                             std::vector<float>(22050 * 30, 0.1f));
}

TEST(AudioBackendFactory, FallsBackToSimulatedWhenThereIsNoDevice) {
    const struct {
        const char* what;
        const char* driver;
        const char* diskFile;
    } cases[] = {
        {"no such audio driver", "no-such-driver", nullptr},
        {"device fails to open", "disk", "/nonexistent-dir/orbiclast/out.raw"},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("SDL_AUDIODRIVER", c.driver);
        if (c.diskFile) env.set("SDL_DISKAUDIOFILE", c.diskFile);
        Log::clearLines();
        std::unique_ptr<AudioBackend> audio = createAudioBackend();
        ASSERT_TRUE(audio) << c.what;
        EXPECT_STREQ(audio->name(), "simulated") << c.what;
        EXPECT_TRUE(Log::contains("no sound device")) << c.what;

        // The fallback is a working backend, not a stub.
        const AudioSourceId source = audio->createSource(AudioBus::Effects);
        audio->playOneShot(source, longClip(), 1.0f);
        EXPECT_TRUE(audio->isPlaying(source)) << c.what;
    }
}

TEST(AudioBackendFactory, HeadlessRunsSkipTheDevice) {
    Log::clearLines();
    auto audio = createAudioBackend({.useDevice = false});
    EXPECT_STREQ(audio->name(), "simulated");
    EXPECT_FALSE(Log::contains("no sound device"));
}

// The real mixer on SDL's dummy driver: a device that plays into nothing in real time.
class MixerOnDummyDevice : public testing::Test {
protected:
    void SetUp() override {
        env.set("SDL_AUDIODRIVER", "dummy");
        std::string error;
        mixer = MixerAudioBackend::open({}, &error);
        if (!mixer) GTEST_SKIP() << "SDL dummy audio unavailable: " << error;
    }

    ScopedEnv env;
    std::unique_ptr<MixerAudioBackend> mixer;
};

TEST_F(MixerOnDummyDevice, OneShotsGroupPerSourceAndStopIndependently) {
    const AudioSourceId main = mixer->createSource(AudioBus::Effects);
    const AudioSourceId laser = mixer->createSource(AudioBus::Effects);
    const auto clip = longClip();

    mixer->playOneShot(main, clip, 1.0f);
    mixer->playOneShot(main, clip, 0.2f);
    mixer->play(laser, clip, true);
    EXPECT_TRUE(mixer->isPlaying(main));
    EXPECT_TRUE(mixer->isPlaying(laser));

    const std::vector<int> shots = mixer->oneShotChannels(main);
    ASSERT_EQ(shots.size(), 2u);  // overlapping one-shots need a channel each
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_EQ(Mix_GroupCount(main), 2);
    const int dedicated = mixer->dedicatedChannel(laser);
    ASSERT_GE(dedicated, 0);
    EXPECT_TRUE(mixer->oneShotChannels(laser).empty());

    mixer->stop(main);
    EXPECT_FALSE(mixer->isPlaying(main));
    EXPECT_TRUE(mixer->isPlaying(laser));

    mixer->playOneShot(main, clip, 1.0f);
    EXPECT_EQ(mixer->oneShotChannels(main).size(), 2u);  // a finished channel is reused
    mixer->play(laser, clip, true);
    EXPECT_EQ(mixer->dedicatedChannel(laser), dedicated);  // replaying keeps its channel
    mixer->stop(laser);
    EXPECT_FALSE(mixer->isPlaying(laser));
    EXPECT_TRUE(mixer->isPlaying(main));
}

TEST_F(MixerOnDummyDevice, ChannelVolumeFollowsSourceScaleAndSettingsLive) {
    const AudioSourceId main = mixer->createSource(AudioBus::Effects, 0.5f);
    const AudioSourceId music = mixer->createSource(AudioBus::Music);
    mixer->playOneShot(main, longClip(), 0.2f);
    mixer->play(music, longClip(), true);
    const int shot = mixer->oneShotChannels(main).at(0);
    const int song = mixer->dedicatedChannel(music);

    EXPECT_EQ(mixer->channelVolume(shot), 13);  // 128 * 0.5 * 0.2, rounded
    EXPECT_EQ(mixer->channelVolume(song), 128);

    mixer->setSettings(
        {.masterVolume = 0.5f, .effectsVolume = 1, .musicVolume = 0.5f, .muted = false});
    EXPECT_EQ(mixer->channelVolume(shot), 6);
    EXPECT_EQ(mixer->channelVolume(song), 32);
    mixer->setSourceVolume(main, 1.0f);
    EXPECT_EQ(mixer->channelVolume(shot), 13);

    mixer->setSettings({.masterVolume = 1, .effectsVolume = 1, .musicVolume = 1, .muted = true});
    EXPECT_EQ(mixer->channelVolume(shot), 0);
    EXPECT_EQ(mixer->channelVolume(song), 0);
    EXPECT_TRUE(mixer->isPlaying(music));
}

TEST_F(MixerOnDummyDevice, ManyOneShotsStayWithinTheSourcesChannels) {
    const AudioSourceId main = mixer->createSource(AudioBus::Effects);
    const auto clip = longClip();
    for (int i = 0; i < 3 * MixerAudioBackend::kMaxOneShotChannels; ++i) {
        mixer->playOneShot(main, clip, 1.0f);
    }
    EXPECT_EQ(static_cast<int>(mixer->oneShotChannels(main).size()),
              MixerAudioBackend::kMaxOneShotChannels);
    EXPECT_TRUE(mixer->isPlaying(main));

    mixer->destroySource(main);
    EXPECT_EQ(Mix_GroupCount(main), 0);
    const AudioSourceId next = mixer->createSource(AudioBus::Effects);
    mixer->playOneShot(next, clip, 1.0f);
    EXPECT_TRUE(mixer->isPlaying(next));
}

TEST_F(MixerOnDummyDevice, OnlyOneMixerAtATime) {
    std::string error;
    EXPECT_FALSE(MixerAudioBackend::open({}, &error));
    EXPECT_FALSE(error.empty());
    Log::clearLines();
    auto fallback = createAudioBackend();
    EXPECT_STREQ(fallback->name(), "simulated");
    EXPECT_TRUE(Log::contains("no sound device"));
}

TEST_F(MixerOnDummyDevice, BadCallsAreIgnored) {
    mixer->playOneShot(42, longClip(), 1.0f);
    mixer->play(42, longClip(), true);
    EXPECT_FALSE(mixer->isPlaying(42));
    const AudioSourceId main = mixer->createSource(AudioBus::Effects);
    mixer->playOneShot(main, nullptr, 1.0f);
    mixer->playOneShot(main, std::make_shared<const AudioClip>(), 1.0f);
    EXPECT_FALSE(mixer->isPlaying(main));
    EXPECT_EQ(mixer->channelVolume(-1), 0);
}

}  // namespace
}  // namespace orbiclast
