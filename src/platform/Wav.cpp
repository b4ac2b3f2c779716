#include "platform/Wav.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"

namespace orbiclast {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian writes into a buffer sized up front.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void u16(uint32_t v) {
        out_[at_++] = static_cast<uint8_t>(v & 0xFF);
        out_[at_++] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) out_[at_++] = static_cast<uint8_t>(t[i]);
    }

private:
    std::vector<uint8_t>& out_;
    size_t at_ = 0;
};

uint16_t get16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(get16(b, at)) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}

bool tagIs(std::span<const uint8_t> b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::optional<AudioClip> reject(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> Wav::encode(const AudioClip& clip) {
    const std::vector<int16_t> pcm = clip.toInt16();
    const auto channels = static_cast<uint32_t>(clip.channels());
    const auto rate = static_cast<uint32_t>(clip.sampleRate());
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    ByteWriter w(out);
    w.tag("RIFF");
    w.u32(36 + dataBytes);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(kFormatPcm);
    w.u16(channels);
    w.u32(rate);
    w.u32(rate * channels * 2);
    w.u16(channels * 2);
    w.u16(16);
    w.tag("data");
    w.u32(dataBytes);
    for (int16_t s : pcm) w.u16(static_cast<uint16_t>(s));
    return out;
}

std::optional<AudioClip> Wav::decode(std::span<const uint8_t> b, std::string name,
                                     std::string* error) {
    if (b.size() < 12 || !tagIs(b, 0, "RIFF") || !tagIs(b, 8, "WAVE")) {
        return reject(error, "not a RIFF/WAVE file");
    }
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = get32(b, at + 4);
        const size_t body = at + 8;
        if (size > b.size() - body) return reject(error, "chunk runs past the end of the file");
        if (tagIs(b, at, "fmt ")) {
            if (size < 16) return reject(error, "format chunk too short");
            uint16_t format = get16(b, body);
            channels = get16(b, body + 2);
            rate = get32(b, body + 4);
            bits = get16(b, body + 14);
            if (format == kFormatExtensible && size >= 26) format = get16(b, body + 24);
            if (format != kFormatPcm) return reject(error, "not PCM");
            if (bits != 16) return reject(error, "not 16-bit samples");
            if (channels != 1 && channels != 2) return reject(error, "not mono or stereo");
            if (rate == 0 || rate > 384000) return reject(error, "bad sample rate");
            haveFormat = true;
        } else if (tagIs(b, at, "data")) {
            if (!haveFormat) return reject(error, "data before format");
            std::vector<int16_t> pcm(size / 2);
            for (size_t i = 0; i < pcm.size(); ++i) {
                pcm[i] = static_cast<int16_t>(get16(b, body + 2 * i));
            }
            return AudioClip::fromInt16(std::move(name), static_cast<int>(rate), channels, pcm);
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return reject(error, haveFormat ? "no data chunk" : "no format chunk");
}

bool Wav::write(const std::string& path, const AudioClip& clip, std::string* error) {
    const std::vector<uint8_t> bytes = encode(clip);
    return Files::writeAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::optional<AudioClip> Wav::read(const std::string& path, std::string* error) {
    FileRead read = Files::read(path);
    if (!read.ok) return reject(error, read.reason.c_str());
    const std::vector<uint8_t> bytes(read.content.begin(), read.content.end());
    return decode(bytes, std::filesystem::path(path).stem().string(), error);
}

}  // namespace orbiclast
