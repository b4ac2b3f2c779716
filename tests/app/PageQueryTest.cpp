#include <gtest/gtest.h>

#include <functional>

#include "app/PageQuery.h"

namespace orbiclast {
namespace {

struct GoodQuery {
    const char* query;
    std::function<void(const PageOptions&)> check;
};

TEST(PageQuery, ReadsTheCommandLineFlagsFromTheAddress) {
    const std::vector<GoodQuery> cases = {
        {"",
         [](const PageOptions& p) {
             EXPECT_FALSE(p.dump);
             EXPECT_FALSE(p.options.framesGiven);
             EXPECT_EQ(p.options.frames, 0) << "a page runs until it is closed";
             EXPECT_EQ(p.options.planet, 2);
             EXPECT_EQ(p.options.quality, "high");
             EXPECT_FALSE(p.qualityGiven);
         }},
        {"?frames=120&fixed-dt=0.02&seed=7&planet=5&quality=low&ads=no-fill&dump=1",
         [](const PageOptions& p) {
             EXPECT_EQ(p.options.frames, 120);
             EXPECT_TRUE(p.options.framesGiven);
             EXPECT_DOUBLE_EQ(p.options.fixedDt, 0.02);
             EXPECT_TRUE(p.options.fixedDtGiven);
             EXPECT_EQ(p.options.seed, 7u);
             EXPECT_EQ(p.options.planet, 5);
             EXPECT_EQ(p.options.quality, "low");
             EXPECT_TRUE(p.qualityGiven);
             EXPECT_EQ(p.options.ads, "no-fill");
             EXPECT_TRUE(p.dump);
         }},
        {"script=replays%2Fstrike%20one.txt&dump=0",
         [](const PageOptions& p) {
             EXPECT_EQ(p.options.script, "replays/strike one.txt");
             EXPECT_FALSE(p.dump);
         }},
        {"script=a+b.txt&&", [](const PageOptions& p) { EXPECT_EQ(p.options.script, "a b.txt"); }},
        {"script=100%25.txt",
         [](const PageOptions& p) { EXPECT_EQ(p.options.script, "100%.txt"); }},
        {"script=bad%zz", [](const PageOptions& p) { EXPECT_EQ(p.options.script, "bad%zz"); }},
    };
    for (const GoodQuery& c : cases) {
        SCOPED_TRACE(c.query);
        const PageQueryResult result = parsePageQuery(c.query);
        ASSERT_TRUE(result.page) << result.error;
        EXPECT_TRUE(result.error.empty());
        c.check(*result.page);
    }
}

struct BadQuery {
    const char* query;
    std::vector<const char*> said;
};

TEST(PageQuery, NamesTheParameterAtFault) {
    const std::vector<BadQuery> cases = {
        {"?planet=99", {"planet", "99"}},
        {"?planet=mars", {"planet", "mars"}},
        {"?frames=-1", {"frames"}},
        {"?frames=", {"frames"}},
        {"?fixed-dt=nan", {"fixed-dt", "nan"}},
        {"?fixed-dt=2", {"fixed-dt", "2"}},
        {"?quality=ultra", {"quality", "low, high", "ultra"}},
        {"?ads=sometimes", {"ads", "sometimes"}},
        {"?seed=1e3", {"seed"}},
        {"?dump=yes", {"dump", "yes"}},
        // The desktop's other flags do nothing on a page.
        {"?headless", {"no parameter named 'headless'", "known parameters", "script"}},
        {"?screenshot=x.png", {"screenshot"}},
        {"?data-dir=/tmp", {"data-dir"}},
        {"?script=-x", {"script", "-x"}},
    };
    for (const BadQuery& c : cases) {
        SCOPED_TRACE(c.query);
        const PageQueryResult result = parsePageQuery(c.query);
        EXPECT_FALSE(result.page);
        EXPECT_EQ(result.error.rfind("the page's address is wrong: ", 0), 0u) << result.error;
        for (const char* part : c.said)
            EXPECT_NE(result.error.find(part), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("--"), std::string::npos)
            << "a page has no flags: " << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace orbiclast
