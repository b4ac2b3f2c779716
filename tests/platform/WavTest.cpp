#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Wav.h"

namespace orbiclast {
namespace {

// Samples that 16 bits hold exactly, so a round trip must give them back unchanged.
std::vector<float> exactRamp(size_t count) {
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i) {
        s[i] = static_cast<float>(static_cast<int>(i * 977 % 65536) - 32768) / 32768.0f;
    }
    return s;
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void tag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

struct FormatChunk {
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    bool extensible = false;
};

void addFormat(std::vector<uint8_t>& b, const FormatChunk& f) {
    tag(b, "fmt ");
    put32(b, f.extensible ? 40 : 16);
    put16(b, f.extensible ? 0xFFFE : f.format);
    put16(b, f.channels);
    put32(b, f.rate);
    put32(b, f.rate * f.channels * f.bits / 8);
    put16(b, f.channels * f.bits / 8);
    put16(b, f.bits);
    if (f.extensible) {
        put16(b, 22);
        put16(b, f.bits);
        put32(b, 0);
        put16(b, f.format);  // first two bytes of the sub-format GUID name the format
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
}

void addData(std::vector<uint8_t>& b, const std::vector<int16_t>& pcm) {
    tag(b, "data");
    put32(b, static_cast<uint32_t>(pcm.size() * 2));
    for (int16_t s : pcm) put16(b, static_cast<uint16_t>(s));
}

std::vector<uint8_t> riff(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> b;
    tag(b, "RIFF");
    put32(b, static_cast<uint32_t>(body.size() + 4));
    tag(b, "WAVE");
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(Wav, RoundTripKeepsFormatAndSamples) {
    for (int channels : {1, 2}) {
        const AudioClip clip("tone", 48000, channels, exactRamp(2000));
        const std::vector<uint8_t> bytes = Wav::encode(clip);
        EXPECT_EQ(bytes.size(), 44u + 2000u * 2u);
        std::string error;
        const auto back = Wav::decode(bytes, "tone", &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->sampleRate(), 48000);
        EXPECT_EQ(back->channels(), channels);
        EXPECT_EQ(back->frameCount(), 2000u / channels);
        EXPECT_EQ(back->samples(), clip.samples());
    }
}

TEST(Wav, EncodingClampsAndRounds) {
    const AudioClip clip("loud", 8000, 1, {1.5f, -1.5f, 0.5f / 32768.0f, -0.4f / 32768.0f});
    const auto back = Wav::decode(Wav::encode(clip), "loud");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toInt16(), (std::vector<int16_t>{32767, -32768, 1, 0}));
}

TEST(AudioClip, SampleConversionRoundsHalfAwayFromZeroAndClamps) {
    auto reference = [](float sample) {
        if (std::isnan(sample)) return int16_t{0};
        return static_cast<int16_t>(std::clamp(std::round(sample * 32768.0f), -32768.0f, 32767.0f));
    };
    std::vector<float> samples = {0.0f,  -0.0f,  1.0f,     -1.0f,     2.0f, -2.0f,
                                  1e30f, -1e30f, INFINITY, -INFINITY, NAN};
    for (float k : {0.5f, 1.5f, 2.5f, 100.49f, 100.5f, 32766.5f, 32767.49f, 32767.5f, 32768.4f}) {
        samples.push_back(k / 32768.0f);
        samples.push_back(-k / 32768.0f);
    }
    // Every float near a step of every tenth sample value, exact halves among them.
    for (int v = -32768; v <= 32767; v += 10) {
        for (float d : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
            const float at = (static_cast<float>(v) + d) / 32768.0f;
            samples.push_back(at);
            samples.push_back(std::nextafter(at, 2.0f));
            samples.push_back(std::nextafter(at, -2.0f));
        }
    }
    for (float s : samples) EXPECT_EQ(AudioClip::toInt16(s), reference(s)) << s;
}

TEST(Wav, ReadsAroundUnknownAndOddSizedChunks) {
    std::vector<uint8_t> body;
    addFormat(body, {});
    tag(body, "LIST");
    put32(body, 3);  // odd size: one pad byte follows
    body.insert(body.end(), {'a', 'b', 'c', 0});
    addData(body, {100, -200, 300});
    const auto clip = Wav::decode(riff(body), "x");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->toInt16(), (std::vector<int16_t>{100, -200, 300}));
    EXPECT_EQ(clip->sampleRate(), 22050);
}

TEST(Wav, ReadsExtensiblePcm) {
    std::vector<uint8_t> body;
    FormatChunk f;
    f.extensible = true;
    f.channels = 2;
    addFormat(body, f);
    addData(body, {1, 2, 3, 4});
    const auto clip = Wav::decode(riff(body), "x");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frameCount(), 2u);
}

TEST(Wav, RejectsWhatItCannotPlay) {
    auto withFormat = [](FormatChunk f) {
        std::vector<uint8_t> body;
        addFormat(body, f);
        addData(body, {1, 2, 3, 4, 5, 6});
        return riff(body);
    };
    std::vector<uint8_t> truncated = withFormat({});
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> dataFirst;
    addData(dataFirst, {1, 2});
    addFormat(dataFirst, {});
    std::vector<uint8_t> formatOnly;
    addFormat(formatOnly, {});
    std::vector<uint8_t> notWave = withFormat({});
    notWave[8] = 'X';

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF/WAVE", notWave},
        {"8-bit samples", withFormat({.bits = 8})},
        {"three channels", withFormat({.channels = 3})},
        {"float samples", withFormat({.format = 3, .bits = 32})},
        {"zero rate", withFormat({.rate = 0})},
        {"truncated data", truncated},
        {"data before format", riff(dataFirst)},
        {"no data chunk", riff(formatOnly)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Wav::decode(c.bytes, "x", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Wav, FileRoundTripAndFailures) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("orbiclast_wav_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "blip.wav").string();
    const AudioClip clip("ignored", 44100, 2, exactRamp(64));

    std::string error;
    ASSERT_TRUE(Wav::write(path, clip, &error)) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "nothing beside";
    const auto back = Wav::read(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name(), "blip");
    EXPECT_EQ(back->samples(), clip.samples());

    EXPECT_FALSE(Wav::read((dir / "missing.wav").string(), &error));
    EXPECT_FALSE(Wav::write((dir / "blip.wav" / "under-a-file.wav").string(), clip, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(AudioClip, RejectsUnsupportedLayoutsAndDropsPartialFrames) {
    EXPECT_TRUE(AudioClip("x", 44100, 3, {0.1f, 0.2f, 0.3f}).empty());
    EXPECT_TRUE(AudioClip("x", 0, 1, {0.1f}).empty());
    const AudioClip stereo("x", 44100, 2, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(stereo.frameCount(), 1u);
    EXPECT_DOUBLE_EQ(AudioClip("x", 100, 1, std::vector<float>(250)).duration(), 2.5);
}

}  // namespace
}  // namespace orbiclast
