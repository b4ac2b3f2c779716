#include "SoakScript.h"

#include <array>
#include <cstdio>

namespace orbiclast::soak {
namespace {

// splitmix64: tiny, seedable with any value, the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform enough in [lo, hi] for the small ranges used here.
    int between(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

struct Point {
    int x;
    int y;
};

// The window the game opens by default; the UI is laid out for exactly this size.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr Point kPlanetCentre{640, 340};
constexpr int kPlanetReach = 150;  // pixels from the centre that are surely on the planet

// Centres of the buttons: the tool bar along the bottom, planet and mode buttons at the top,
// the menu down the left edge.
constexpr Point toolButton(int i) {
    return {120 + 116 * i, 658};
}
constexpr std::array<Point, 8> kTopButtons{{
    {87, 36},    // Scene Mode
    {952, 36},   // Previous
    {1080, 36},  // Reload
    {1208, 36},  // Next
    {87, 112},   // Planets (the menu column down the left edge)
    {87, 200},   // Roadmap
    {87, 288},   // Settings
    {804, 98},   // Close of an open sub-menu
}};
constexpr Point kBorders{87, 568};  // Earth only; elsewhere the tap lands in empty sky
// The Lab button (top left, beside Scene Mode) is left alone: its panel leads out of the game.
constexpr std::array<const char*, 14> kOtherKeys{"A",    "Q",         "Z",    "Space", "Enter",
                                                 "Tab",  "Backspace", "Left", "Right", "Up",
                                                 "Down", "F1",        "F12",  "Escape"};

class Writer {
public:
    explicit Writer(Random& random) : random_(random) {}

    void line(std::int64_t frame, const std::string& text) {
        text_ += std::to_string(frame) + " " + text + "\n";
    }
    static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    Point onPlanet() {
        for (;;) {
            const int dx = random_.between(-kPlanetReach, kPlanetReach);
            const int dy = random_.between(-kPlanetReach, kPlanetReach);
            if (dx * dx + dy * dy <= kPlanetReach * kPlanetReach)
                return {kPlanetCentre.x + dx, kPlanetCentre.y + dy};
        }
    }
    // Empty sky at either side of the planet, clear of the buttons and the menu column; now and
    // then outside the window altogether, as a drag that leaves it reports.
    Point offPlanet() {
        if (random_.chance(10)) return {random_.between(-200, -1), random_.between(0, kHeight)};
        const int x = random_.chance(50) ? random_.between(180, 300)
                                         : random_.between(kWidth - 300, kWidth - 5);
        return {x, random_.between(100, 580)};
    }
    Point anywhere() { return random_.chance(60) ? onPlanet() : offPlanet(); }

    // Press, move a few times, release: a tap when `steps` is 0.
    std::int64_t pointer(std::int64_t frame, Point from, Point to, int steps) {
        line(frame, "press " + at(from));
        for (int i = 1; i <= steps; ++i) {
            frame += random_.between(1, 3);
            const Point p{from.x + (to.x - from.x) * i / steps,
                          from.y + (to.y - from.y) * i / steps};
            line(frame, "move " + at(p));
        }
        frame += random_.between(1, 4);
        line(frame, "release " + at(to));
        return frame;
    }

    std::int64_t touches(std::int64_t frame) {
        const int fingers = random_.chance(70) ? 1 : 2;
        Point p[2] = {onPlanet(), anywhere()};
        for (int f = 0; f < fingers; ++f)
            line(frame, "touch-begin " + std::to_string(f + 1) + " " + at(p[f]));
        const int steps = random_.between(0, 8);
        for (int i = 0; i < steps; ++i) {
            frame += random_.between(1, 3);
            for (int f = 0; f < fingers; ++f) {
                p[f].x += random_.between(-25, 25);
                p[f].y += random_.between(-25, 25);
                line(frame, "touch-move " + std::to_string(f + 1) + " " + at(p[f]));
            }
        }
        frame += random_.between(1, 3);
        for (int f = 0; f < fingers; ++f) {
            if (random_.chance(10))
                line(frame, "touch-cancel " + std::to_string(f + 1));
            else
                line(frame, "touch-end " + std::to_string(f + 1) + " " + at(p[f]));
        }
        return frame;
    }

    std::string take() { return std::move(text_); }

private:
    Random& random_;
    std::string text_;
};

}  // namespace

std::string randomScript(std::uint64_t seed, std::int64_t frames) {
    Random random(seed);
    Writer out(random);
    out.line(0, "key " + std::to_string(random.between(0, 9)) + "  # seed " + std::to_string(seed));
    std::int64_t frame = 1;
    // Gestures stop well before the end, so the last one is over when the game stops.
    while (frame < frames - 400) {
        frame += random.between(1, 40);
        const int roll = random.between(1, 1000);
        if (roll <= 140) {
            out.line(frame, "key " + std::to_string(random.between(0, 9)));
        } else if (roll <= 380) {
            const Point p = out.onPlanet();
            frame = out.pointer(frame, p, p, 0);
        } else if (roll <= 420) {
            // Quick taps at one spot: each shot is aimed before the one ahead of it lands.
            const Point p = out.onPlanet();
            for (int taps = random.between(2, 10); taps > 0; --taps) {
                frame = out.pointer(frame, p, p, 0);
                frame += random.between(1, 3);
            }
        } else if (roll <= 560) {
            // One draw per statement: argument order differs between compilers.
            const Point from = out.anywhere();
            const Point to = out.anywhere();
            frame = out.pointer(frame, from, to, random.between(1, 12));
        } else if (roll <= 610) {
            const Point p = out.offPlanet();
            frame = out.pointer(frame, p, p, 0);
        } else if (roll <= 690) {
            const int button = random.between(0, 10);
            const Point p = button < 10 ? toolButton(button) : kBorders;
            frame = out.pointer(frame, p, p, 0);
        } else if (roll <= 693) {
            // Planet, mode and menu changes start the planet over or cover it, so they stay rare.
            const Point p = kTopButtons[static_cast<size_t>(
                random.between(0, static_cast<int>(kTopButtons.size()) - 1))];
            frame = out.pointer(frame, p, p, 0);
        } else if (roll <= 750) {
            out.line(frame,
                     std::string("key ") + kOtherKeys[static_cast<size_t>(random.between(
                                               0, static_cast<int>(kOtherKeys.size()) - 1))]);
        } else if (roll <= 820) {
            out.line(frame, "scroll " + std::to_string(random.between(-3, 3)));
        } else if (roll <= 960) {
            frame = out.touches(frame);
        } else {
            frame += random.between(50, 400);  // let things fly and settle
        }
    }
    return out.take();
}

}  // namespace orbiclast::soak
