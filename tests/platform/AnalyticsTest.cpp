#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/JsonlAnalytics.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Services.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::istringstream in(test::readBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int warningsMentioning(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : Log::lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

TEST(JsonlAnalytics, WritesOneParsableLinePerEvent) {
    test::TempDir dir;
    const std::string path = dir.file("nested/analytics.jsonl");
    double now = 1.25;
    {
        JsonlAnalytics sink([&] { return now; }, path);
        Analytics& analytics = sink;
        analytics.customEvent("Game Start");
        now = 30.5;
        analytics.customEvent("Application Version", {{"Application Version", "v0.1.0"}});
        now = 31;
        analytics.customEvent("Share Result_with_params",
                              {{"result", "said \"ok\"\n"}, {"target", "Bilder · 写真"}});
        EXPECT_FALSE(sink.failed());
    }
    {
        JsonlAnalytics later([] { return 99.0; }, path);  // appends, never truncates
        later.customEvent("Planet Loaded 2");
    }

    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 4u);
    struct Expected {
        double t;
        const char* event;
        nlohmann::json params;
    };
    const Expected expected[] = {
        {1.25, "Game Start", nlohmann::json::object()},
        {30.5, "Application Version", {{"Application Version", "v0.1.0"}}},
        {31,
         "Share Result_with_params",
         {{"result", "said \"ok\"\n"}, {"target", "Bilder · 写真"}}},
        {99, "Planet Loaded 2", nlohmann::json::object()},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        JsonParseResult parsed = Json::parse(lines[i], "analytics.jsonl");
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        const nlohmann::json& line = parsed.document();
        EXPECT_EQ(line.size(), 3u) << lines[i];
        EXPECT_DOUBLE_EQ(line.at("t").get<double>(), expected[i].t);
        EXPECT_EQ(line.at("event"), expected[i].event);
        EXPECT_EQ(line.at("params"), expected[i].params);
    }
    EXPECT_EQ(lines[0].rfind("{\"t\":", 0), 0u) << lines[0];
}

TEST(JsonlAnalytics, DefaultPathIsInTheDataDir) {
    test::TempDir dir;
    Paths::setRoot(dir.path().string());
    JsonlAnalytics sink([] { return 0.0; });
    Paths::reset();
    EXPECT_EQ(sink.path(), dir.file("data/analytics.jsonl"));
}

TEST(JsonlAnalytics, UnwritablePathWarnsOnceAndNeverThrows) {
    test::TempDir dir;
    test::writeBytes(dir.file("plainfile"), "x");
    std::vector<std::string> paths = {dir.file("plainfile/analytics.jsonl")};
    if (std::filesystem::exists("/dev/full")) paths.push_back("/dev/full");  // a full disk
    for (const std::string& path : paths) {
        Log::clearLines();
        JsonlAnalytics sink([] { return 1.0; }, path);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NO_THROW(sink.customEvent("Game Start", {{"i", std::to_string(i)}}));
        }
        EXPECT_TRUE(sink.failed()) << path;
        EXPECT_EQ(warningsMentioning("analytics: "), 1) << path;
        EXPECT_TRUE(Log::contains(path));
    }
}

TEST(JsonlAnalytics, RotatesAtTheLimitKeepingOnePreviousFile) {
    test::TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    constexpr int kEvents = 6000;  // about 2.7 MB
    {
        JsonlAnalytics sink([] { return 2.5; }, path);
        for (int i = 0; i < kEvents; ++i)
            sink.customEvent("Planet Loaded",
                             {{"i", std::to_string(i)}, {"pad", std::string(400, 'p')}});
        EXPECT_FALSE(sink.failed());
    }
    EXPECT_LE(std::filesystem::file_size(path), JsonlAnalytics::kRotateBytes);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), JsonlAnalytics::kRotateBytes);
    EXPECT_GT(std::filesystem::file_size(path + ".1"), JsonlAnalytics::kRotateBytes - 1000);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    std::vector<std::string> lines = linesOf(path + ".1");
    const std::vector<std::string> current = linesOf(path);
    lines.insert(lines.end(), current.begin(), current.end());
    const int first = kEvents - static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        JsonParseResult parsed = Json::parse(lines[i], "analytics.jsonl");
        ASSERT_TRUE(parsed.ok()) << "line " << i << ": " << parsed.error();
        EXPECT_EQ(parsed.document()["params"]["i"], std::to_string(first + static_cast<int>(i)));
    }

    // A later run appends to the current file and rotates it in its turn.
    {
        JsonlAnalytics later([] { return 0.0; }, path);
        for (int i = 0; i < kEvents; ++i)
            later.customEvent("Planet Loaded", {{"pad", std::string(400, 'q')}});
    }
    EXPECT_LE(std::filesystem::file_size(path), JsonlAnalytics::kRotateBytes);
    EXPECT_EQ(linesOf(path + ".1").back().find("pppp"), std::string::npos);
}

TEST(JsonlAnalytics, StaysBoundedWhenThePreviousFileCannotBeReplaced) {
    test::TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    std::filesystem::create_directories(path + ".1/in-the-way");
    {
        JsonlAnalytics sink([] { return 0.0; }, path);
        for (int i = 0; i < 6000; ++i)
            sink.customEvent("Planet Loaded", {{"pad", std::string(400, 'p')}});
        sink.customEvent("Game Start");
        EXPECT_TRUE(sink.failed());  // the rotation was reported
    }
    EXPECT_LE(std::filesystem::file_size(path), JsonlAnalytics::kRotateBytes);
    const std::vector<std::string> lines = linesOf(path);
    JsonParseResult first = Json::parse(lines.front(), "analytics.jsonl");
    EXPECT_TRUE(first.ok()) << first.error();
    EXPECT_NE(lines.back().find("Game Start"), std::string::npos);
}

TEST(JsonlAnalytics, APlantedLinkOrFifoIsNotFollowedNorWaitedOn) {
    test::TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    const std::string elsewhere = dir.file("elsewhere");
    test::writeBytes(elsewhere, "precious\n");
    for (const std::string kind : {"symlink", "dangling", "fifo"}) {
        std::filesystem::remove(path);
        if (kind == "symlink") {
            std::filesystem::create_symlink(elsewhere, path);
        } else if (kind == "dangling") {
            std::filesystem::create_symlink(elsewhere + ".new", path);
        } else {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        }
        const test::ChildResult child = test::runInChild(
            [&] {
                Log::clearLines();
                JsonlAnalytics sink([] { return 0.0; }, path);
                sink.customEvent("Game Start");
                sink.customEvent("Game Start");
                return sink.failed() && warningsMentioning("analytics: ") == 1 ? 0 : 1;
            },
            5.0);
        ASSERT_TRUE(child.finished) << kind << ": blocked or died";
        EXPECT_EQ(child.exitCode, 0) << kind;
        EXPECT_EQ(test::readBytes(elsewhere), "precious\n") << kind;
        EXPECT_FALSE(std::filesystem::exists(elsewhere + ".new")) << kind;
    }
}

TEST(JsonlAnalytics, InvalidUtf8IsReplacedNotThrown) {
    test::TempDir dir;
    JsonlAnalytics sink([] { return 0.0; }, dir.file("a.jsonl"));
    EXPECT_NO_THROW(sink.customEvent(std::string("bad \xff name"), {{"\xfe", "\xc3"}}));
    const std::vector<std::string> lines = linesOf(dir.file("a.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    JsonParseResult parsed = Json::parse(lines[0], "a.jsonl");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.document()["event"], "bad \xEF\xBF\xBD name");
}

TEST(Services, AnalyticsGoesToTheInstalledSinkAndDefaultsToDropping) {
    Services::reset();
    EXPECT_NO_THROW(Services::analytics().customEvent("dropped"));

    auto recorder = std::make_shared<RecordingAnalytics>();
    Services::setAnalytics(recorder);
    Services::analytics().customEvent("Game Start");
    Services::analytics().customEvent("Planet Unlocked", {{"Planet ", "Mars"}});
    Services::analytics().customEvent("Game Start");

    const std::vector<AnalyticsEvent> expected = {
        {"Game Start", {}}, {"Planet Unlocked", {{"Planet ", "Mars"}}}, {"Game Start", {}}};
    EXPECT_EQ(recorder->events(), expected);
    EXPECT_EQ(recorder->count("Game Start"), 2u);
    EXPECT_EQ(recorder->names(),
              (std::vector<std::string>{"Game Start", "Planet Unlocked", "Game Start"}));

    Services::setAnalytics(nullptr);
    Services::analytics().customEvent("after");
    Services::reset();
    Services::analytics().customEvent("after reset");
    EXPECT_EQ(recorder->events().size(), 3u);
}

}  // namespace
}  // namespace orbiclast
