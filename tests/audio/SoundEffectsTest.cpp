#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "audio/BackgroundMusic.h"
#include "audio/SoundEffects.h"
#include "platform/SettingsStore.h"
#include "platform/SimulatedAudioBackend.h"
#include "platform/Time.h"
#include "scenes/SoundObjects.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

std::shared_ptr<const AudioClip> tone(const std::string& name, double seconds) {
    return std::make_shared<AudioClip>(
        name, 1000, 1, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

// A scene with the real sound objects on a simulated backend, with clip i lasting 0.1 + i/100 s.
class SoundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<SimulatedAudioBackend>();
        sim = backend.get();
        Audio::setBackend(std::move(backend));
        for (int i = 0; i < SoundEffects::kClipCount; ++i) {
            sounds.effects.push_back(tone("clip" + std::to_string(i), 0.1 + i / 100.0));
        }
        sounds.laserHum = tone("hum", 0.5);
        sounds.music = tone("music", 3.0);
        addSoundObjects(t.scene(), sounds);
        t.step();
        fx = SoundEffects::Instance();
        ASSERT_NE(fx, nullptr);
    }
    void TearDown() override { Audio::setBackend(nullptr); }

    AudioSourceId mainId() const { return fx->audioSource->sourceId(); }
    AudioSourceId laserId() const { return fx->laser->sourceId(); }
    uint64_t mainStarts() const { return sim->startedCount(mainId()); }

    test::TestScene t{0.02f};
    SimulatedAudioBackend* sim = nullptr;
    SoundSet sounds;
    SoundEffects* fx = nullptr;
};

TEST_F(SoundEffectsTest, PlainBeamVariantsWaitForTheMainSourceForcedOnesOverlap) {
    struct Case {
        const char* name;
        void (SoundEffects::*plain)();
        void (SoundEffects::*forced)();
        int clip;
    };
    const Case cases[] = {
        {"ice", &SoundEffects::playIceLaser, &SoundEffects::playIceLaserForced, 14},
        {"nature", &SoundEffects::playNatureLaser, &SoundEffects::playNatureLaserForced, 15},
        {"water", &SoundEffects::playWaterLaser, &SoundEffects::playWaterLaserForced, 17},
        {"horror", &SoundEffects::playHorror, &SoundEffects::playHorror, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx->stopAudio();
        const uint64_t before = mainStarts();
        (fx->*c.plain)();
        EXPECT_EQ(mainStarts(), before + 1);
        EXPECT_EQ(sim->sounds(mainId()).back().clip, sounds.effects[static_cast<size_t>(c.clip)]);
        // Held on every frame while the clip sounds: nothing new starts.
        for (int frame = 0; frame < 5; ++frame) {
            (fx->*c.plain)();
            t.step();
        }
        EXPECT_EQ(mainStarts(), before + 1);
        // Once it has ended, the next call starts it again.
        t.simulate(0.3f);
        EXPECT_FALSE(fx->audioSource->isPlaying());
        (fx->*c.plain)();
        EXPECT_EQ(mainStarts(), before + 2);
        if (c.forced != c.plain) {
            (fx->*c.forced)();
            EXPECT_EQ(mainStarts(), before + 3);
            EXPECT_EQ(sim->sounds(mainId()).size(), 2u);  // two overlapping copies
        }
    }
}

TEST_F(SoundEffectsTest, LaserForcedRestartsPlainLeavesAPlayingLaserAlone) {
    fx->playLaser();
    ASSERT_TRUE(fx->laser->isPlaying());
    t.simulate(0.2f);
    const double firstStart = sim->sounds(laserId()).at(0).startTime();
    fx->playLaser();
    EXPECT_EQ(sim->sounds(laserId()).at(0).startTime(), firstStart);
    fx->playLaserForced();
    ASSERT_EQ(sim->sounds(laserId()).size(), 1u);
    EXPECT_GT(sim->sounds(laserId()).at(0).startTime(), firstStart);
    // The hum loops until stopped.
    t.simulate(2.0f);
    EXPECT_TRUE(fx->laser->isPlaying());
}

TEST_F(SoundEffectsTest, StopAudioAndStopLaserEachLeaveTheOtherSourceAlone) {
    fx->playLaserForced();
    fx->playExplosion();
    fx->playIceLaserForced();
    fx->stopAudio();
    EXPECT_FALSE(fx->audioSource->isPlaying());
    EXPECT_TRUE(fx->laser->isPlaying());
    fx->playExplosion();
    fx->stopLaser();
    EXPECT_FALSE(fx->laser->isPlaying());
    EXPECT_TRUE(fx->audioSource->isPlaying());
}

TEST_F(SoundEffectsTest, EachOperationPlaysItsClipSelectionAtOneFifth) {
    struct Case {
        void (SoundEffects::*op)();
        int clip;
        float scale;
    };
    const Case cases[] = {{&SoundEffects::playWater, 1, 1.0f},
                          {&SoundEffects::playOxygen, 2, 1.0f},
                          {&SoundEffects::playAddPlanet, 5, 1.0f},
                          {&SoundEffects::playSelectWeapon, 9, 0.2f},
                          {&SoundEffects::playExplosion, 12, 1.0f}};
    for (const auto& c : cases) {
        fx->stopAudio();
        (fx->*c.op)();
        const auto playing = sim->sounds(mainId());
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0].clip, sounds.effects[static_cast<size_t>(c.clip)]);
        EXPECT_FLOAT_EQ(playing[0].volumeScale, c.scale);
        EXPECT_FLOAT_EQ(sim->effectiveVolume(playing[0]), c.scale * fx->audioSource->volume);
    }
}

TEST_F(SoundEffectsTest, EveryOperationIsRecordedWithWhatItStarted) {
    struct Step {
        void (SoundEffects::*operation)();
        SoundEffects::Operation expected;  // frame filled in below
    };
    const Step steps[] = {
        {&SoundEffects::playWater, {0, "playWater", 1, "audioSource", 1.0f, true}},
        {&SoundEffects::playSelectWeapon, {0, "playSelectWeapon", 9, "audioSource", 0.2f, true}},
        // The main source still sounds: the plain variant starts nothing, the forced one does.
        {&SoundEffects::playIceLaser, {0, "playIceLaser", 14, "audioSource", 1.0f, false}},
        {&SoundEffects::playIceLaserForced,
         {0, "playIceLaserForced", 14, "audioSource", 1.0f, true}},
        {&SoundEffects::stopAudio, {0, "stopAudio", -1, "audioSource", 1.0f, false}},
        {&SoundEffects::playHorror, {0, "playHorror", 16, "audioSource", 1.0f, true}},
        {&SoundEffects::playLaser, {0, "playLaser", -1, "laser", 1.0f, true}},
        {&SoundEffects::playLaser, {0, "playLaser", -1, "laser", 1.0f, false}},
        {&SoundEffects::playLaserForced, {0, "playLaserForced", -1, "laser", 1.0f, true}},
        {&SoundEffects::stopLaser, {0, "stopLaser", -1, "laser", 1.0f, false}},
    };
    const std::size_t before = fx->recentOperations().size();
    std::vector<std::int64_t> frames;
    for (const Step& step : steps) {
        frames.push_back(Time::frameCount());
        (fx->*step.operation)();
        t.step();
    }
    const std::vector<SoundEffects::Operation> recorded = fx->recentOperations();
    ASSERT_EQ(recorded.size(), before + std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const SoundEffects::Operation& got = recorded[before + i];
        const SoundEffects::Operation& want = steps[i].expected;
        SCOPED_TRACE(std::to_string(i) + " " + want.name);
        EXPECT_EQ(got.frame, frames[i]);
        EXPECT_STREQ(got.name, want.name);
        EXPECT_EQ(got.clip, want.clip);
        EXPECT_STREQ(got.source, want.source);
        EXPECT_FLOAT_EQ(got.volumeScale, want.volumeScale);
        EXPECT_EQ(got.started, want.started);
    }
    EXPECT_LT(frames.front(), frames.back());
}

TEST_F(SoundEffectsTest, TheRecordKeepsTheLastOperationsOldestFirst) {
    // Calls that start nothing are kept too: a missing clip, a silent source.
    fx->audios.resize(3);
    const std::size_t total = SoundEffects::kRecentOperations + 7;
    for (std::size_t i = 0; i < total; ++i) {
        if (i % 2 == 0) {
            fx->playWater();
        } else {
            fx->playExplosion();  // clip 12 is not in the shortened table
        }
    }
    const std::vector<SoundEffects::Operation> recorded = fx->recentOperations();
    ASSERT_EQ(recorded.size(), SoundEffects::kRecentOperations);
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const bool water = (i + 7) % 2 == 0;  // the first 7 calls have fallen out
        EXPECT_STREQ(recorded[i].name, water ? "playWater" : "playExplosion") << i;
        EXPECT_EQ(recorded[i].started, water) << i;
    }
}

TEST_F(SoundEffectsTest, SecondInstancesDestroyTheirOwnObjectsAndTheFirstPlaysOn) {
    SoundEffects* first = fx;
    BackgroundMusic* music = BackgroundMusic::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->gameObject().getComponent<AudioSource>()->isPlaying());
    const uint64_t musicStarts =
        sim->startedCount(music->gameObject().getComponent<AudioSource>()->sourceId());

    addSoundObjects(t.scene(), sounds);  // as a second scene would
    t.step();
    EXPECT_EQ(SoundEffects::Instance(), first);
    EXPECT_EQ(BackgroundMusic::Instance(), music);
    EXPECT_EQ(t.scene().findObjectsOfType<SoundEffects>().size(), 1u);
    EXPECT_EQ(t.scene().findObjectsOfType<BackgroundMusic>().size(), 1u);
    // The duplicate's music never started; the first one is still sounding.
    EXPECT_EQ(sim->startedCount(music->gameObject().getComponent<AudioSource>()->sourceId()),
              musicStarts);
    EXPECT_TRUE(music->gameObject().getComponent<AudioSource>()->isPlaying());

    // They survive a scene load.
    Scene::registerBuilder("sound-test-empty", [](Scene&) {});
    t.scene().load("sound-test-empty");
    EXPECT_EQ(SoundEffects::Instance(), first);
    EXPECT_EQ(BackgroundMusic::Instance(), music);
}

}  // namespace
}  // namespace orbiclast

namespace orbiclast {
namespace {

TEST(AudioSettingsStore, PlayerVolumesPersistAndApplyLive) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    auto backend = std::make_unique<SimulatedAudioBackend>();
    SimulatedAudioBackend* sim = backend.get();
    Audio::setBackend(std::move(backend));
    const AudioSourceId source = sim->createSource(AudioBus::Music, 1.0f);
    sim->play(source, std::make_shared<AudioClip>("m", 1000, 1, std::vector<float>(500, 0.1f)),
              true);
    {
        SettingsStore store(path);
        AudioSettings s;
        s.masterVolume = 0.5f;
        s.musicVolume = 0.4f;
        Audio::applySettings(s, &store);
        EXPECT_FLOAT_EQ(sim->effectiveVolume(sim->sounds(source).at(0)), 0.2f);
    }
    Audio::backend().setSettings(AudioSettings{});
    SettingsStore reopened(path);
    Audio::loadSettings(reopened);
    EXPECT_FLOAT_EQ(Audio::backend().settings().masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(Audio::backend().settings().musicVolume, 0.4f);
    EXPECT_FALSE(Audio::backend().settings().muted);
    Audio::setBackend(nullptr);
}

}  // namespace
}  // namespace orbiclast
