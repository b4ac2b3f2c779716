#include "countries/RingThinning.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace orbiclast {
namespace {

// Cells twice the tolerance wide: two points within tolerance (even with the rounding of the
// float subtraction) are at most one cell apart, so the 3 x 3 cells around a point hold every
// kept point that can be near it.
int64_t cellOf(float degrees) {
    return static_cast<int64_t>(std::floor(static_cast<double>(degrees) * 50.0));
}

uint64_t key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xffffffffu);
}

// Open addressing from a cell key to the newest kept point in it; points of a cell chain
// through `next`.
class CellTable {
public:
    explicit CellTable(size_t points) {
        size_t size = 16;
        while (size < points * 2) size *= 2;
        keys_.assign(size, 0);
        heads_.assign(size, -1);
        mask_ = size - 1;
    }
    int32_t head(uint64_t k) const {
        for (size_t i = slot(k);; i = (i + 1) & mask_) {
            if (heads_[i] < 0) return -1;
            if (keys_[i] == k) return heads_[i];
        }
    }
    // Makes `point` the cell's newest entry and returns the previous one (or -1).
    int32_t push(uint64_t k, int32_t point) {
        for (size_t i = slot(k);; i = (i + 1) & mask_) {
            if (heads_[i] < 0) {
                keys_[i] = k;
                heads_[i] = point;
                return -1;
            }
            if (keys_[i] == k) {
                const int32_t previous = heads_[i];
                heads_[i] = point;
                return previous;
            }
        }
    }

private:
    size_t slot(uint64_t k) const {
        return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }
    std::vector<uint64_t> keys_;
    std::vector<int32_t> heads_;
    size_t mask_ = 0;
};

}  // namespace

bool RingThinning::addUnique(std::vector<glm::vec2>& list, glm::vec2 point) {
    for (const glm::vec2& kept : list) {
        if (near(kept, point)) return false;
    }
    list.push_back(point);
    return true;
}

std::vector<glm::vec2> RingThinning::minifyPlain(const std::vector<glm::vec2>& ring) {
    std::vector<glm::vec2> kept;
    for (const glm::vec2& p : ring) addUnique(kept, p);
    return kept;
}

std::vector<glm::vec2> RingThinning::minify(const std::vector<glm::vec2>& ring) {
    std::vector<glm::vec2> kept;
    kept.reserve(ring.size());
    CellTable cells(ring.size());
    std::vector<int32_t> next;
    next.reserve(ring.size());
    // Coordinates that cannot be hashed (not finite, or too large for a cell index) take the
    // plain rule; every hashed point also checks them.
    std::vector<uint32_t> unhashed;
    for (const glm::vec2& p : ring) {
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e7f &&
                            std::fabs(p.y) < 1e7f;
        if (!finite) {
            if (addUnique(kept, p)) {
                unhashed.push_back(static_cast<uint32_t>(kept.size() - 1));
                next.push_back(-1);
            }
            continue;
        }
        bool drop = false;
        for (uint32_t i : unhashed) {
            if (near(kept[i], p)) {
                drop = true;
                break;
            }
        }
        const int64_t cx = cellOf(p.x);
        const int64_t cy = cellOf(p.y);
        for (int64_t x = cx - 1; x <= cx + 1 && !drop; ++x) {
            for (int64_t y = cy - 1; y <= cy + 1 && !drop; ++y) {
                for (int32_t i = cells.head(key(x, y)); i >= 0; i = next[static_cast<size_t>(i)]) {
                    if (near(kept[static_cast<size_t>(i)], p)) {
                        drop = true;
                        break;
                    }
                }
            }
        }
        if (drop) continue;
        const auto index = static_cast<int32_t>(kept.size());
        kept.push_back(p);
        next.push_back(cells.push(key(cx, cy), index));
    }
    return kept;
}

}  // namespace orbiclast
