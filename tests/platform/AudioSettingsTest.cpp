#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/AudioSettings.h"

namespace orbiclast {
namespace {

using Store = std::map<std::string, std::string>;

AudioSettings readFrom(const Store& store) {
    return AudioSettings::fromValues([&](const std::string& key) -> std::optional<std::string> {
        auto it = store.find(key);
        if (it == store.end()) return std::nullopt;
        return it->second;
    });
}

TEST(AudioSettings, RoundTripsThroughAStore) {
    AudioSettings s;
    s.masterVolume = 0.3f;
    s.effectsVolume = 0.0f;
    s.musicVolume = 0.125f;
    s.muted = true;
    Store store;
    s.toValues([&](const std::string& k, const std::string& v) { store[k] = v; });
    EXPECT_EQ(store.size(), 4u);
    EXPECT_EQ(store.at("audio.master_volume"), "0.3");
    EXPECT_EQ(store.at("audio.muted"), "true");
    EXPECT_EQ(readFrom(store), s);
}

TEST(AudioSettings, MissingOrBadValuesKeepDefaults) {
    EXPECT_EQ(readFrom({}), AudioSettings{});
    EXPECT_EQ(AudioSettings::fromValues(nullptr), AudioSettings{});

    const struct {
        const char* text;
        float volume;
    } volumes[] = {
        {"0.25", 0.25f}, {"1", 1.0f},    {"-0.5", 0.0f}, {"7", 1.0f},   {"", 1.0f},
        {"abc", 1.0f},   {"0.5x", 1.0f}, {"nan", 1.0f},  {"inf", 1.0f}, {" 0.5", 1.0f},
    };
    for (const auto& c : volumes) {
        EXPECT_FLOAT_EQ(readFrom({{"audio.music_volume", c.text}}).musicVolume, c.volume)
            << '"' << c.text << '"';
    }
    const struct {
        const char* text;
        bool muted;
    } flags[] = {{"true", true}, {"1", true}, {"false", false}, {"0", false}, {"yes", false}};
    for (const auto& c : flags) {
        EXPECT_EQ(readFrom({{"audio.muted", c.text}}).muted, c.muted) << c.text;
    }
}

}  // namespace
}  // namespace orbiclast
