#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>

namespace orbiclast {

class CountryFinder;
class CraterDeformation;
class DamageMarkers;
struct Template;

// Hears every change a strike makes to the planet's lasting state (mesh, markers, country
// hits), as the strike makes it and before it takes effect, so a listener can keep the list of
// what happened and rebuild it. One listener at a time (the strike history); main thread only.
//
// Callers pass themselves, so a listener can ignore deformations and marker planes that are not
// the ones it keeps. Tools bracket what one player action does with actionBegin / actionEnd (a
// missile's impact, a held beam's stroke from press to release, an attacker's run); changes
// outside a bracket count as actions of their own.
class StrikeObserver {
public:
    virtual ~StrikeObserver() = default;

    virtual void actionBegin(std::string_view tool) = 0;
    virtual void actionEnd() = 0;
    // A crater step: world-space direction, triangle, strength and frame time.
    virtual void crater(const CraterDeformation& hole, const glm::vec3& direction, int32_t triangle,
                        float dmgScale, float dt) = 0;
    virtual void repair(const CraterDeformation& hole, int32_t triangle) = 0;
    // The working mesh was replaced by a fresh copy of the base mesh (a reload or a quality
    // change): what was recorded no longer applies.
    virtual void meshReset(const CraterDeformation& hole) = 0;
    virtual void markerMade(const DamageMarkers& plane, const Template& tmpl,
                            const glm::vec3& position) = 0;
    virtual void markersCleared(const DamageMarkers& plane, const glm::vec3& point, float radius,
                                std::string_view excluding) = 0;
    virtual void countryHit(const CountryFinder& finder, glm::vec2 textureCoord) = 0;

    // The listener (null when none).
    static StrikeObserver* active() { return active_; }
    static void setActive(StrikeObserver* observer) { active_ = observer; }

private:
    static inline StrikeObserver* active_ = nullptr;
};

// Brackets one action for the listener; does nothing without one.
inline void strikeActionBegin(std::string_view tool) {
    if (StrikeObserver* o = StrikeObserver::active()) o->actionBegin(tool);
}
inline void strikeActionEnd() {
    if (StrikeObserver* o = StrikeObserver::active()) o->actionEnd();
}

}  // namespace orbiclast
