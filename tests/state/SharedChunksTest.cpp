// Copies that share chunks: each gives back exactly what it was made of, and a copy of a
// sequence changed in a few places holds new chunks only around those places.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/vec3.hpp>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "state/SharedChunks.h"
#include "state/StrikeRecord.h"

namespace orbiclast {
namespace {

using Marker = StrikeRecord::Marker;

std::vector<Marker> randomMarkers(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> at(-2.2f, 2.2f);
    std::vector<Marker> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back({i % 10 == 0 ? 2u : 1u, {at(rng), at(rng), 0}});
    return out;
}

bool sameBytes(const std::vector<Marker>& a, const std::vector<Marker>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Marker)) == 0;
}

TEST(SharedChunks, ACopyGivesBackItsItemsBitForBit) {
    std::vector<Marker> items = randomMarkers(5000, 1);
    // Values that compare equal (or unequal to themselves) must still come back as they were.
    items[10].position = {-0.0f, 0.0f, 0.0f};
    items[11].position = {0.0f, 0.0f, 0.0f};
    items[12].position.x = std::numeric_limits<float>::quiet_NaN();
    items[13].position = {0.0f, -0.0f, 0.0f};
    const SharedChunks<Marker> first(items);
    EXPECT_EQ(first.size(), 5000u);
    EXPECT_TRUE(sameBytes(first.toVector(), items));
    // Shared with an earlier copy whose items differ only in the sign of a zero.
    std::vector<Marker> flipped = items;
    std::swap(flipped[10], flipped[11]);
    const SharedChunks<Marker> second(flipped, &first);
    EXPECT_TRUE(sameBytes(second.toVector(), flipped));
    EXPECT_TRUE(sameBytes(SharedChunks<Marker>(std::vector<Marker>{}, &first).toVector(), {}));
}

struct Change {
    const char* name;
    void (*apply)(std::vector<Marker>&);
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class SharedChunksChange : public ::testing::TestWithParam<Change> {};

// The planet's markers between two checkpoints: some laid, some erased, one put back.
TEST_P(SharedChunksChange, ALaterCopyHoldsNewChunksOnlyWhereItChanged) {
    const std::vector<Marker> before = randomMarkers(20000, 2);
    const SharedChunks<Marker> earlier(before);
    std::vector<Marker> after = before;
    GetParam().apply(after);
    const SharedChunks<Marker> later(after, &earlier);
    EXPECT_TRUE(sameBytes(later.toVector(), after));
    EXPECT_TRUE(sameBytes(earlier.toVector(), before)) << "the earlier copy changed";
    EXPECT_GT(earlier.chunks(), 50u);
    EXPECT_GE(later.sharedWith(earlier) + 6, later.chunks()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SharedChunksChange,
    ::testing::Values(
        Change{"appended",
               [](std::vector<Marker>& m) {
                   const std::vector<Marker> more = randomMarkers(300, 3);
                   m.insert(m.end(), more.begin(), more.end());
               }},
        Change{"erased in the middle",
               [](std::vector<Marker>& m) { m.erase(m.begin() + 9000, m.begin() + 9040); }},
        Change{"erased at the start", [](std::vector<Marker>& m) { m.erase(m.begin()); }},
        Change{"one changed in place", [](std::vector<Marker>& m) { m[15000].tmpl = 7; }},
        Change{"put in",
               [](std::vector<Marker>& m) {
                   m.insert(m.begin() + 4000, Marker{3u, {0.5f, 0.5f, 0.0f}});
               }}),
    [](const ::testing::TestParamInfo<Change>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST(SharedChunks, AnEndlessRunWithoutChunkEndsIsCutIntoBoundedChunks) {
    // Items that are all alike never end a chunk by content.
    const std::vector<glm::vec3> same(5000, glm::vec3(1.0f, 2.0f, 3.0f));
    const SharedChunks<glm::vec3> copy(same);
    EXPECT_GE(copy.chunks(), 5u);
    EXPECT_EQ(copy.toVector(), same);
}

}  // namespace
}  // namespace orbiclast
