#include "state/StrikeRecipe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "platform/Files.h"
#include "platform/NumberText.h"

namespace orbiclast {
namespace {

using Kind = StrikeRecord::StepKind;

constexpr std::string_view kMagic = "orbiclast-recipe";

// Shortest text that reads back as the same float, so a recipe replays to the byte.
void put(std::string& out, float v) {
    char buffer[32];
    const auto r = NumberText::toChars(buffer, buffer + sizeof buffer, v);
    out += ' ';
    out.append(buffer, r.ptr);
}

void put(std::string& out, const glm::vec3& v) {
    put(out, v.x);
    put(out, v.y);
    put(out, v.z);
}

bool isName(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A line's words without allocating: a long recipe is read at start-up. Words past the last
// slot are counted, not kept; every line that has them is refused by its word count.
struct Words {
    std::array<std::string_view, 8> kept;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::string_view operator[](size_t i) const {
        return i < kept.size() ? kept[i] : std::string_view();
    }
};

Words words(std::string_view line) {
    Words out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) {
            if (out.count < out.kept.size()) out.kept[out.count] = line.substr(i, j - i);
            ++out.count;
        }
        i = j;
    }
    return out;
}

std::optional<float> number(std::string_view s) {
    float v = 0.0f;
    const auto r = NumberText::fromChars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<int32_t> integer(std::string_view s, int32_t lo, int32_t hi) {
    int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) {
        return std::nullopt;
    }
    return v;
}

void appendStep(std::string& out, const StrikeRecipe::Step& s) {
    const StrikeRecord::Step& st = s.step;
    switch (st.kind) {
        case Kind::Crater:
            out += "crater";
            put(out, st.vector);
            out += ' ' + std::to_string(st.triangle);
            put(out, st.dmgScale);
            put(out, st.dt);
            break;
        case Kind::Repair:
            out += "repair " + std::to_string(st.triangle);
            break;
        case Kind::Marker:
            out += "marker " + s.name;
            put(out, st.vector);
            break;
        case Kind::Clear:
            out += "clear";
            put(out, st.vector);
            put(out, st.dmgScale);
            if (!s.name.empty()) out += ' ' + s.name;
            break;
        case Kind::Country:
            out += "country";
            put(out, st.uv.x);
            put(out, st.uv.y);
            break;
    }
    out += '\n';
}

void appendAction(std::string& out, const std::string& tool) {
    out += "action " + (tool.empty() ? std::string("-") : tool) + "\n";
}

std::string head(int planet, const std::string& quality) {
    return std::string(kMagic) + " " + std::to_string(StrikeRecipe::kVersion) + "\nplanet " +
           std::to_string(planet) + "\nquality " + quality + "\n";
}

constexpr std::string_view kEnd = "end\n";

}  // namespace

std::string StrikeRecipe::write() const {
    std::string out = head(planet, quality);
    for (const Action& a : actions) {
        appendAction(out, a.tool);
        for (const Step& s : a.steps) appendStep(out, s);
    }
    out += kEnd;
    return out;
}

std::optional<StrikeRecipe> StrikeRecipe::parse(std::string_view text, std::string_view fileName,
                                                std::string& error) {
    StrikeRecipe recipe;
    int lineNumber = 0;
    bool seenMagic = false;
    bool seenPlanet = false;
    bool seenQuality = false;
    bool ended = false;
    size_t steps = 0;
    size_t markers = 0;
    // Views into `text`, which outlives the parse.
    std::unordered_set<std::string_view> names;
    const auto named = [&](std::string_view name) {
        return name.empty() || names.insert(name).second == false || names.size() <= kMaxNames;
    };
    const std::string tooManyNames =
        "more than " + std::to_string(kMaxNames) + " distinct tool and marker names";
    const auto fail = [&](const std::string& what) {
        error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find('\n', at);
        if (next == std::string_view::npos) next = text.size();
        std::string_view line = text.substr(at, next - at);
        at = next + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        for (char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                return fail("control character in the line");
            }
        }
        const Words w = words(line);
        if (w.empty()) continue;
        if (ended) return fail("nothing may follow 'end'");
        const std::string_view key = w[0];
        const auto arity = [&](size_t lo, size_t hi) {
            return w.size() - 1 >= lo && w.size() - 1 <= hi;
        };
        if (!seenMagic) {
            if (key != kMagic || w.size() != 2) {
                return fail("not a strike recipe (expected '" + std::string(kMagic) + " " +
                            std::to_string(kVersion) + "')");
            }
            if (w[1] != std::to_string(kVersion)) {
                return fail("recipe version " + std::string(w[1]) +
                            " is not known (this game reads " + std::to_string(kVersion) + ")");
            }
            seenMagic = true;
            continue;
        }
        if (key == "end") {
            if (w.size() != 1) return fail("'end' takes nothing");
            ended = true;
            continue;
        }
        if (key == "planet" || key == "quality") {
            if (!recipe.actions.empty())
                return fail("'" + std::string(key) + "' after the first action");
            if (w.size() != 2) return fail("'" + std::string(key) + "' takes one value");
            if (key == "planet") {
                if (seenPlanet) return fail("'planet' given twice");
                const auto p = integer(w[1], 0, kMaxPlanet);
                if (!p) return fail("planet must be a number 0.." + std::to_string(kMaxPlanet));
                recipe.planet = *p;
                seenPlanet = true;
            } else {
                if (seenQuality) return fail("'quality' given twice");
                if (w[1] != "low" && w[1] != "high") return fail("quality must be low or high");
                recipe.quality = std::string(w[1]);
                seenQuality = true;
            }
            continue;
        }
        if (key == "action") {
            if (!seenPlanet || !seenQuality)
                return fail("'planet' and 'quality' come before actions");
            if (w.size() != 2 || !isName(w[1])) return fail("'action' takes one tool name");
            if (recipe.actions.size() == kMaxActions) {
                return fail("more than " + std::to_string(kMaxActions) + " actions");
            }
            if (!named(w[1] == "-" ? std::string_view() : w[1])) return fail(tooManyNames);
            recipe.actions.push_back({w[1] == "-" ? std::string() : std::string(w[1]), {}});
            continue;
        }
        if (key != "crater" && key != "repair" && key != "marker" && key != "clear" &&
            key != "country") {
            return fail("unknown line '" + std::string(key).substr(0, 32) + "'");
        }
        if (recipe.actions.empty()) return fail("a step before the first 'action'");
        if (++steps > kMaxSteps) return fail("more than " + std::to_string(kMaxSteps) + " steps");
        Step s;
        std::array<float, 8> f{};
        size_t filled = 0;
        const auto numbers = [&](size_t from, size_t count) {
            for (size_t i = from; i < from + count; ++i) {
                const auto v = number(w[i]);
                if (!v || filled == f.size()) return false;
                f[filled++] = *v;
            }
            return true;
        };
        if (key == "crater") {
            if (!arity(6, 6)) return fail("'crater' takes DX DY DZ TRIANGLE DMGSCALE DT");
            const auto tri = integer(w[4], 0, INT32_MAX);
            if (!numbers(1, 3) || !tri || !numbers(5, 2)) return fail("'crater' has a bad number");
            if (f[4] < 0.0f || f[4] > 1.0f || f[3] < 0.0f || f[3] > 1.0f) {
                return fail("'crater' strength or frame time out of range (0..1)");
            }
            s.step.kind = Kind::Crater;
            s.step.vector = {f[0], f[1], f[2]};
            s.step.triangle = *tri;
            s.step.dmgScale = f[3];
            s.step.dt = f[4];
        } else if (key == "repair") {
            if (!arity(1, 1)) return fail("'repair' takes TRIANGLE");
            const auto tri = integer(w[1], 0, INT32_MAX);
            if (!tri) return fail("'repair' has a bad triangle");
            s.step.kind = Kind::Repair;
            s.step.triangle = *tri;
        } else if (key == "marker") {
            if (!arity(4, 4) || !isName(w[1])) return fail("'marker' takes TEMPLATE X Y Z");
            if (!numbers(2, 3)) return fail("'marker' has a bad number");
            if (++markers > kMaxMarkers) {
                return fail("more than " + std::to_string(kMaxMarkers) + " markers");
            }
            if (!named(w[1])) return fail(tooManyNames);
            s.step.kind = Kind::Marker;
            s.name = std::string(w[1]);
            s.step.vector = {f[0], f[1], f[2]};
        } else if (key == "clear") {
            if (!arity(4, 5)) return fail("'clear' takes X Y Z RADIUS [KEPT]");
            if (!numbers(1, 4) || f[3] < 0.0f || f[3] > 10.0f)
                return fail("'clear' has a bad number");
            if (w.size() == 6 && !isName(w[5])) return fail("'clear' has a bad kept name");
            if (w.size() == 6 && !named(w[5])) return fail(tooManyNames);
            s.step.kind = Kind::Clear;
            s.step.vector = {f[0], f[1], f[2]};
            s.step.dmgScale = f[3];
            if (w.size() == 6) s.name = std::string(w[5]);
        } else {
            if (!arity(2, 2) || !numbers(1, 2)) return fail("'country' takes U V");
            s.step.kind = Kind::Country;
            s.step.uv = {f[0], f[1]};
        }
        recipe.actions.back().steps.push_back(std::move(s));
    }
    if (!seenMagic) return fail("empty file");
    if (!ended) return fail("the file ends without 'end' (cut short?)");
    return recipe;
}

std::optional<StrikeRecipe> StrikeRecipe::load(const std::string& path, std::string& error) {
    const FileRead read = Files::read(path, kMaxBytes);
    if (!read.ok) {
        error = read.error;
        return std::nullopt;
    }
    return parse(read.content, path, error);
}

StrikeRecipe StrikeRecipe::of(const StrikeRecord& history, int planet, std::string quality,
                              bool* cut) {
    StrikeRecipe recipe;
    recipe.planet = planet;
    recipe.quality = std::move(quality);
    // The longest start that fits: the first kMaxActions of a longer history.
    bool stopped = false;
    const auto& actions = history.actionList();
    const auto& steps = history.stepList();
    // Counted as the parser counts them.
    size_t stepCount = 0;
    size_t markerCount = 0;
    std::unordered_set<uint16_t> names;
    const auto addName = [&](uint16_t name) {
        if (!history.name(name).empty()) names.insert(name);
    };
    const size_t count = std::min<size_t>(history.position(), kMaxActions);
    for (size_t a = 0; a < count && !stopped; ++a) {
        Action action{history.name(actions[a].tool), {}};
        const size_t last = a + 1 < actions.size() ? actions[a + 1].firstStep : steps.size();
        size_t actionMarkers = 0;
        addName(actions[a].tool);
        for (size_t i = actions[a].firstStep; i < last; ++i) {
            Step s;
            s.step = steps[i];
            if (s.step.kind == Kind::Marker || s.step.kind == Kind::Clear) {
                s.name = history.name(s.step.name);
                addName(s.step.name);
            }
            actionMarkers += s.step.kind == Kind::Marker ? 1 : 0;
            s.step.name = 0;
            action.steps.push_back(std::move(s));
        }
        stopped = stepCount + action.steps.size() > kMaxSteps ||
                  markerCount + actionMarkers > kMaxMarkers || names.size() > kMaxNames;
        if (stopped) break;
        stepCount += action.steps.size();
        markerCount += actionMarkers;
        recipe.actions.push_back(std::move(action));
    }
    // No line is longer than this; only a recipe that might not fit is written out to see.
    constexpr size_t kLongestLine = 160;
    if ((stepCount + recipe.actions.size() + 4) * kLongestLine > kMaxBytes) {
        size_t bytes = recipe.write().size();
        std::string text;
        while (bytes > kMaxBytes && !recipe.actions.empty()) {
            text.clear();
            appendAction(text, recipe.actions.back().tool);
            for (const Step& s : recipe.actions.back().steps) appendStep(text, s);
            bytes -= text.size();
            recipe.actions.pop_back();
            stopped = true;
        }
    }
    if (cut) *cut = stopped || history.position() > kMaxActions;
    return recipe;
}

std::string StrikeRecipeText::write(const StrikeRecord& history, int planet,
                                    const std::string& quality, bool* cut) {
    using Recipe = StrikeRecipe;
    const auto& actions = history.actionList();
    const auto& steps = history.stepList();
    const size_t count = std::min<size_t>(history.position(), Recipe::kMaxActions);
    if (marks_.empty()) marks_.emplace_back();
    // Undone actions are not written.
    const size_t kept = std::min({valid_, marks_.size() - 1, count});
    body_.resize(marks_[kept].bytes);
    names_.resize(marks_[kept].names);
    marks_.resize(kept + 1);

    // The rest as StrikeRecipe::of counts and writes it, an action at a time.
    bool stopped = false;
    const auto addName = [&](uint16_t name) {
        if (!history.name(name).empty() &&
            std::find(names_.begin(), names_.end(), name) == names_.end()) {
            names_.push_back(name);
        }
    };
    std::string text;
    for (size_t a = kept; a < count; ++a) {
        const Mark before = marks_.back();
        text.clear();
        appendAction(text, history.name(actions[a].tool));
        addName(actions[a].tool);
        const size_t last = a + 1 < actions.size() ? actions[a + 1].firstStep : steps.size();
        size_t markers = 0;
        for (size_t i = actions[a].firstStep; i < last; ++i) {
            Recipe::Step s;
            s.step = steps[i];
            if (s.step.kind == Kind::Marker || s.step.kind == Kind::Clear) {
                s.name = history.name(s.step.name);
                addName(s.step.name);
            }
            markers += s.step.kind == Kind::Marker ? 1 : 0;
            appendStep(text, s);
        }
        const size_t made = last - actions[a].firstStep;
        if (before.steps + made > Recipe::kMaxSteps ||
            before.markers + markers > Recipe::kMaxMarkers || names_.size() > Recipe::kMaxNames) {
            names_.resize(before.names);
            stopped = true;
            break;
        }
        body_ += text;
        marks_.push_back(
            Mark{body_.size(), before.steps + made, before.markers + markers, names_.size()});
    }
    // Only the last action can still grow; the others stay until reported dropped.
    valid_ = actions.empty() ? 0 : actions.size() - 1;

    const std::string start = head(planet, quality);
    size_t bytes = body_.size();
    if (start.size() + bytes + kEnd.size() > Recipe::kMaxBytes) {
        size_t k = marks_.size() - 1;
        while (k > 0 && start.size() + marks_[k].bytes + kEnd.size() > Recipe::kMaxBytes) --k;
        bytes = marks_[k].bytes;
        stopped = true;
    }
    if (cut) *cut = stopped || history.position() > Recipe::kMaxActions;
    std::string out;
    out.reserve(start.size() + bytes + kEnd.size());
    out += start;
    out.append(body_, 0, bytes);
    out += kEnd;
    return out;
}

}  // namespace orbiclast
