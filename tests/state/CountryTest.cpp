#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "state/Country.h"

namespace orbiclast {
namespace {

struct DeadCase {
    int64_t population;
    int32_t hit;
    int64_t dead;
};

void PrintTo(const DeadCase& c, std::ostream* os) {
    *os << "population " << c.population << ", hit " << c.hit;
}

class CountryDead : public testing::TestWithParam<DeadCase> {};

TEST_P(CountryDead, IsOnePercentPerHitInFloatRoundedHalfEvenAndCapped) {
    const DeadCase& c = GetParam();
    Country country;
    country.population = c.population;
    country.hit = c.hit;
    EXPECT_EQ(country.getDead(), c.dead);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountryDead,
    testing::Values(
        DeadCase{0, 0, 0}, DeadCase{7'000'000'000, 0, 0},  // no hit, no dead
        DeadCase{1'000'000, 1, 10'000}, DeadCase{1'234'567, 3, 37'037},
        // Exact halves go to the even neighbour.
        DeadCase{50, 1, 0}, DeadCase{150, 1, 2}, DeadCase{250, 1, 2}, DeadCase{350, 1, 4},
        DeadCase{1'000, 150, 1'000},  // capped at the population
        DeadCase{1'000, 100, 1'000},
        // The float product loses digits: exact arithmetic would give 3 310 027 and 98 147 842.
        DeadCase{331'002'651, 1, 3'310'026}, DeadCase{1'402'112'031, 7, 98'147'840},
        // Far out of range of a 64-bit integer before the cap.
        DeadCase{std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max(),
                 std::numeric_limits<int64_t>::max()}));

struct AliveCase {
    int64_t population;
    int32_t hit;
    int64_t alive;
};

void PrintTo(const AliveCase& c, std::ostream* os) {
    *os << "population " << c.population << ", hit " << c.hit;
}

class CountryAlive : public testing::TestWithParam<AliveCase> {};

TEST_P(CountryAlive, IsThePopulationUntilTheFirstHitAndNobodyAfter) {
    const AliveCase& c = GetParam();
    Country country;
    country.population = c.population;
    country.hit = c.hit;
    EXPECT_EQ(country.getAlive(), c.alive);
}

INSTANTIATE_TEST_SUITE_P(Table, CountryAlive,
                         testing::Values(AliveCase{1'000, 0, 1'000}, AliveCase{1'000, 1, 0},
                                         AliveCase{1'402'112'031, 1, 0}, AliveCase{0, 3, 0},
                                         AliveCase{std::numeric_limits<int64_t>::max(),
                                                   std::numeric_limits<int32_t>::max(), 0}));

}  // namespace
}  // namespace orbiclast
