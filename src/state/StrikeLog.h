#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace orbiclast {

struct RaycastHit;

// The last strikes of any tool, newest last, kept for the state dump: a fixed ring, so its
// size never grows with play. Main thread only.
class StrikeLog {
public:
    static constexpr size_t kCapacity = 16;
    struct Entry {
        std::string tool;
        glm::vec2 uv{0.0f};
        int32_t triangle = -1;
        glm::vec3 point{0.0f};
    };

    static void record(const std::string& tool, const RaycastHit& hit);
    static std::vector<Entry> recent();
    static void clear();
};

}  // namespace orbiclast
