// Writes the seeds that are too long to keep in the repository (from a few kilobytes to a few
// megabytes): readers must hold up past the first 4 KB, and some faults only show with many
// thousands of lines.
//
//     fuzz_long_seeds FOLDER
//
// makes FOLDER/<target>/<seed> for the targets that have long seeds. The corpus tests replay
// them with the committed seeds; copy them into a fuzzer's working corpus as well (see
// DEVELOPERS.md). Every seed is the same on every run.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ImageFile.h"
#include "platform/Files.h"
#include "platform/ImageData.h"

namespace fs = std::filesystem;
using orbiclast::ImageData;

namespace {

fs::path out;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = out / target;
    fs::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.good()) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
}

// A fixed sequence, so the seeds never change.
uint32_t next(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::string decimal(uint32_t& state, float lo, float hi) {
    const float unit = static_cast<float>(next(state) % 100000u) / 100000.0f;
    return std::to_string(lo + (hi - lo) * unit);
}

const std::string kHeader = "orbiclast-recipe 1\nplanet 2\nquality high\n";

// `actions` actions of real tools' steps on Earth's visible side.
std::string playedRecipe(int actions, bool ended) {
    static const char* const kTools[] = {"ROCKET", "LASER", "ICE_LASER", "REPAIR", "WATER_LASER"};
    uint32_t state = 7;
    std::string text = kHeader;
    for (int a = 0; a < actions; ++a) {
        const std::string tool = kTools[next(state) % 5];
        text += "action " + tool + "\n";
        const std::string x = decimal(state, -0.6f, 0.6f);
        const std::string y = decimal(state, -0.6f, 0.6f);
        const std::string triangle = std::to_string(next(state) % 2000u);
        if (tool == "REPAIR") {
            text += "repair " + triangle + "\n";
            continue;
        }
        if (tool == "ROCKET") text += "clear " + x + " " + y + " 0 0.3 dmg_prefab_laser\n";
        const std::string strength = tool == "ROCKET" ? "0.04" : "0.0005";
        if (tool == "ROCKET" || tool == "LASER")
            text += "crater 0.1 -0.05 0.99 " + triangle + " " + strength + " 0.0166667\n";
        const char* marker = tool == "ROCKET"      ? "dmg_rocket"
                             : tool == "LASER"     ? "dmg_prefab_laser"
                             : tool == "ICE_LASER" ? "dmg_ice_frost"
                                                   : "dmg_water_wet";
        text += std::string("marker ") + marker + " " + x + " " + y + " 0\n";
        text += "country " + decimal(state, 0.5f, 0.75f) + " " + decimal(state, 0.5f, 0.75f) + "\n";
    }
    if (ended) text += "end\n";
    return text;
}

// One action with `count` markers of distinct templates, none of them registered.
std::string manyNames(int count) {
    std::string text = kHeader + "action ROCKET\n";
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "marker m%06d 0.1 0.2 0\n", i);
        text += line;
    }
    return text + "end\n";
}

void recipes() {
    seed("strike_recipe", "many_names.recipe", manyNames(70000));
    seed("strike_recipe", "played.recipe", playedRecipe(200, true));
    seed("strike_recipe", "played_cut.recipe", playedRecipe(200, false));
    seed("strike_recipe", "long_comment.recipe",
         kHeader + "# " + std::string(9000, 'c') + "\naction ROCKET\nrepair 4\nend\n");
    seed("strike_recipe", "long_name.recipe",
         kHeader + "action " + std::string(9000, 'n') + "\nend\n");
    seed("strike_recipe", "long_blank_line.recipe",
         kHeader + std::string(9000, ' ') + "\t\naction -\nend\n");

    seed("strike_history", "played.recipe", playedRecipe(120, true));
    seed("strike_history", "played_cut.recipe", playedRecipe(120, false));
    seed("strike_history", "low_quality_mars.recipe",
         "orbiclast-recipe 1\nplanet 3\nquality low\n" +
             playedRecipe(80, true).substr(kHeader.size()));
    // More distinct names than a history can number.
    seed("strike_history_many_names", "many_names.recipe", manyNames(70000));
}

void populations() {
    const orbiclast::FileRead real = orbiclast::Files::read(std::string(ORBICLAST_SOURCE_ASSETS) +
                                                            "/resources/countries_population.json");
    if (real.ok) {
        seed("population", "game_table.json", real.content);
        std::string doubled = real.content;
        const size_t close = doubled.rfind(']');
        if (close != std::string::npos)
            doubled.insert(close, ",\n{\"country\":\"Zambia\",\"population\":1}\n");
        seed("population", "game_table_zambia_twice.json", doubled);
    }
    std::string rows = "[";
    for (int i = 0; i < 3000; ++i) {
        rows += (i ? ",\n" : "\n") + std::string("{\"country\":\"Land ") + std::to_string(i) +
                "\",\"population\":" + std::to_string(1000 + i * 7919) + "}";
    }
    seed("population", "many_rows.json", rows + "\n]\n");
}

void manifests() {
    std::string lines;
    for (int i = 0; i < 400; ++i) {
        lines += "stray_" + std::to_string(i) + " " + std::to_string(4000 + i) + " 1 " +
                 "00000000deadbeef\n";
    }
    seed("sound_manifest", "stray_lines.txt", lines);
    seed("sound_manifest", "one_long_line.txt", std::string(20000, 'x') + " 1 1 0\n");
}

void pictures() {
    const fs::path folder = out / "png";
    fs::create_directories(folder);
    ImageData noise(96, 96);
    uint32_t state = 11;
    for (uint8_t& byte : noise.pixels) byte = static_cast<uint8_t>(next(state));
    ImageData wide(700, 3);
    for (int x = 0; x < 700; ++x) {
        for (int y = 0; y < 3; ++y) {
            wide.pixel(x, y)[0] = static_cast<uint8_t>(x);
            wide.pixel(x, y)[3] = 255;
        }
    }
    if (!orbiclast::ImageFile::writePng(noise, (folder / "noise_96.png").string()) ||
        !orbiclast::ImageFile::writePng(wide, (folder / "wide_700x3.png").string())) {
        std::fprintf(stderr, "cannot write the picture seeds\n");
        std::exit(1);
    }
}

void allowedPlanets() {
    std::string repeated = "[";
    for (int i = 0; i < 2000; ++i) repeated += (i ? "," : "") + std::to_string(i % 13);
    seed("allowed_planets", "repeated_ids.json", repeated + "]");
    std::string junk = "[2";
    for (int i = 0; i < 800; ++i) {
        static const char* const kJunk[] = {"-1",
                                            "13",
                                            "2.5",
                                            "\"5\"",
                                            "null",
                                            "[3]",
                                            "{}",
                                            "18446744073709551615",
                                            "-9223372036854775808"};
        junk += std::string(",") + kJunk[i % 9];
    }
    seed("allowed_planets", "junk_entries.json", junk + ",9]");
    seed("allowed_planets", "long_string.json", "[\"" + std::string(9000, '7') + "\", 4]");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    out = argv[1];
    recipes();
    populations();
    manifests();
    pictures();
    allowedPlanets();
    return 0;
}
