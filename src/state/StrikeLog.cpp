#include "state/StrikeLog.h"

#include "platform/RaycastHit.h"

namespace orbiclast {
namespace {

struct Ring {
    std::array<StrikeLog::Entry, StrikeLog::kCapacity> entries;
    size_t next = 0;
    size_t count = 0;
};

Ring& ring() {
    static Ring r;
    return r;
}

}  // namespace

void StrikeLog::record(const std::string& tool, const RaycastHit& hit) {
    Ring& r = ring();
    Entry& e = r.entries[r.next];
    e.tool = tool;
    e.uv = hit.textureCoord;
    e.triangle = hit.triangleIndex;
    e.point = hit.point;
    r.next = (r.next + 1) % kCapacity;
    if (r.count < kCapacity) ++r.count;
}

std::vector<StrikeLog::Entry> StrikeLog::recent() {
    const Ring& r = ring();
    std::vector<Entry> out;
    out.reserve(r.count);
    for (size_t i = 0; i < r.count; ++i) {
        out.push_back(r.entries[(r.next + kCapacity - r.count + i) % kCapacity]);
    }
    return out;
}

void StrikeLog::clear() {
    ring() = Ring{};
}

}  // namespace orbiclast
