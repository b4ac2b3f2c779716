#include <gtest/gtest.h>

#include <cstring>
#include <glm/common.hpp>
#include <glm/vec4.hpp>
#include <random>

#include "assets/CountryOutlines.h"
#include "countries/CountryLookup.h"
#include "countries/RingThinning.h"
#include "state/Country.h"

namespace orbiclast {
namespace {

// The real outlines as the country map builds them: each country's largest outer ring, thinned.
const std::vector<std::shared_ptr<Country>>& realCountries() {
    static const auto countries = [] {
        std::vector<std::shared_ptr<Country>> out;
        const auto outlines = CountryOutlines::load(CountryOutlines::defaultPath());
        if (!outlines) return out;
        for (const auto& c : outlines->countries) {
            const CountryOutlines::Ring* largest = nullptr;
            for (const auto& polygon : c.polygons)
                if (!largest || polygon[0].size() > largest->size()) largest = &polygon[0];
            auto country = std::make_shared<Country>();
            country->name = c.name;
            country->polygons.emplace_back(RingThinning::minify(*largest));
            out.push_back(country);
        }
        return out;
    }();
    return countries;
}

TEST(RingThinning, HashedThinningKeepsExactlyThePointsOfThePlainRuleOnEveryRealRing) {
    const auto outlines = CountryOutlines::load(CountryOutlines::defaultPath());
    ASSERT_TRUE(outlines);
    size_t rings = 0;
    for (const auto& country : outlines->countries)
        for (const auto& polygon : country.polygons)
            for (const auto& ring : polygon) {
                ASSERT_EQ(RingThinning::minify(ring), RingThinning::minifyPlain(ring))
                    << country.name;
                ++rings;
            }
    EXPECT_GT(rings, 1000u);
}

TEST(RingThinning, PointsAtCellBordersAndOddValuesFollowThePlainRule) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<glm::vec2> ring;
    // A walk on a lattice of 0.005 degrees (half the tolerance), crossing cell borders often.
    glm::ivec2 at(0);
    for (int i = 0; i < 4000; ++i) {
        at += glm::ivec2(step(random), step(random));
        ring.emplace_back(static_cast<float>(at.x) * 0.005f, static_cast<float>(at.y) * 0.005f);
    }
    ring.push_back({std::nanf(""), 0.0f});
    ring.push_back({1e9f, 1e9f});
    ring.push_back({1e9f + 64.0f, 1e9f});
    ring.push_back({0.0f, 0.0f});
    const auto hashed = RingThinning::minify(ring);
    const auto plain = RingThinning::minifyPlain(ring);
    // Bytes, not values: NaN is unequal to itself.
    ASSERT_EQ(hashed.size(), plain.size());
    EXPECT_EQ(std::memcmp(hashed.data(), plain.data(), hashed.size() * sizeof(glm::vec2)), 0);
}

TEST(Polygon, EitherWindingGivesTheSameAnswers) {
    const Polygon ccw({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Polygon cw({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    const glm::vec2 probes[] = {{5, 5}, {0.1f, 9.9f}, {-1, 5}, {11, 11}, {5, -0.1f}};
    const bool inside[] = {true, true, false, false, false};
    for (size_t i = 0; i < std::size(probes); ++i) {
        EXPECT_EQ(ccw.PointInPolygon(probes[i].x, probes[i].y), inside[i]) << i;
        EXPECT_EQ(cw.PointInPolygon(probes[i].x, probes[i].y), inside[i]) << i;
    }
    EXPECT_FALSE(Polygon().PointInPolygon(0, 0));
}

// The walk restricted to the polygons whose box holds the point: outside its box a ring's
// winding total stays near zero, far below the cut, so this is the plain answer at a fraction
// of the time, which lets the property run over many points.
int boxedWalk(const std::vector<std::shared_ptr<Country>>& countries, glm::vec2 p) {
    static std::vector<std::vector<glm::vec4>> boxes;  // per country and polygon: lo, hi
    if (boxes.size() != countries.size()) {
        boxes.clear();
        for (const auto& c : countries) {
            auto& list = boxes.emplace_back();
            for (const Polygon& polygon : c->polygons) {
                glm::vec2 lo = polygon.points.front(), hi = lo;
                for (const glm::vec2& q : polygon.points) {
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
                list.emplace_back(lo.x, lo.y, hi.x, hi.y);
            }
        }
    }
    for (size_t c = 0; c < countries.size(); ++c) {
        for (size_t k = 0; k < countries[c]->polygons.size(); ++k) {
            const glm::vec4 b = boxes[c][k];
            if (p.x < b.x || p.x > b.z || p.y < b.y || p.y > b.w) continue;
            if (countries[c]->polygons[k].PointInPolygon(p.x, p.y)) return static_cast<int>(c);
        }
    }
    return -1;
}

TEST(CountryLookup, GivesThePlainWalksCountryForRandomPointsAndPointsAtTheEdges) {
    const auto& countries = realCountries();
    ASSERT_GT(countries.size(), 200u);
    CountryLookup lookup;
    lookup.build(countries);

    std::mt19937 random(11);
    std::uniform_real_distribution<float> lon(-180.0f, 180.0f);
    std::uniform_real_distribution<float> lat(-90.0f, 90.0f);
    // The plain walk itself on a sample, the boxed walk on many more.
    for (int i = 0; i < 1500; ++i) {
        const glm::vec2 p(lon(random), lat(random));
        ASSERT_EQ(lookup.find(p.x, p.y), CountryLookup::findPlain(countries, p.x, p.y))
            << p.x << ", " << p.y;
    }
    int land = 0;
    for (int i = 0; i < 100000; ++i) {
        const glm::vec2 p(lon(random), lat(random));
        const int expected = boxedWalk(countries, p);
        land += expected >= 0;
        ASSERT_EQ(lookup.find(p.x, p.y), expected) << p.x << ", " << p.y;
    }
    EXPECT_GT(land, 15000);

    // Vertices, edge midpoints and points just beside them, on several rings.
    std::uniform_real_distribution<float> jitter(-1e-3f, 1e-3f);
    for (size_t c = 0; c < countries.size(); c += 17) {
        const auto& points = countries[c]->polygons[0].points;
        for (size_t i = 0; i < points.size(); i += 3) {
            const glm::vec2 a = points[i];
            const glm::vec2 b = points[(i + 1) % points.size()];
            for (const glm::vec2 p :
                 {a, (a + b) * 0.5f, a + glm::vec2(jitter(random), jitter(random)),
                  (a + b) * 0.5f + glm::vec2(1e-5f, -1e-5f)}) {
                ASSERT_EQ(lookup.find(p.x, p.y), boxedWalk(countries, p))
                    << countries[c]->name << " " << p.x << ", " << p.y;
            }
        }
    }
}

TEST(CountryLookup, CentralIndiaIsIndia) {
    const auto& countries = realCountries();
    CountryLookup lookup;
    lookup.build(countries);
    const int india = lookup.find(78.0f, 22.0f);
    ASSERT_GE(india, 0);
    EXPECT_EQ(countries[static_cast<size_t>(india)]->name, "India");
    EXPECT_EQ(lookup.find(-30.0f, 0.0f), -1);  // the Atlantic
}

}  // namespace
}  // namespace orbiclast
