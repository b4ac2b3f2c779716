#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class Camera;
class CountryFinder;
class DamageMarkers;
class GameInstance;
class LineRenderer;
class MakeHole;
class SoundEffects;

// The alien ship: made at the camera by the tool controller, which sets `movingDestination`.
// It flies there at 0.5 units/s facing the vertical axis; within 0.1 (tested after the step)
// its end effect bursts and it circles the axis at 10 degrees/s for one turn, firing a
// horizontal beam at the axis every frame. A beam hitting an object named with "Planet" hums
// (`playLaser`), moves the end effect and the line, pushes a crater step (dmgScale 0.001) and,
// once the mapped point is 0.1 from its last marker, clears other kinds within 0.1, lays a
// marker and counts country damage. The frame that passes 360 degrees still fires, then the
// hum stops and the ship goes.
//
// On the axis itself the horizontal beam has no direction: the ship then aims at the world
// origin (the planet's centre), and at the origin it holds its fire. A flight already at its
// destination does not move.
class AllienShip : public Component {
public:
    static constexpr float kSpeed = 0.5f;
    static constexpr float kArrival = 0.1f;
    static constexpr float kTurnRate = 10.0f;  // degrees per second
    static constexpr float kFullTurn = 360.0f;
    static constexpr float kDmgScale = 0.001f;
    static constexpr float kMarkerSpacing = 0.1f;
    static constexpr float kRemovalRadius = 0.1f;

    Ref<GameObject> endVFX;      // set in the template
    TemplateRef markerTemplate;  // set in the template; its name is DamageMarkers::kShipMarker
    glm::vec3 movingDestination{0.0f};
    glm::vec3 lastPosition{100.0f, 100.0f, 100.0f};
    float angle = 0.0f;
    bool isMovingTowardsPlanet = true;

    AllienShip();
    void start() override;
    void update() override;

    // The beam's direction from `p`: horizontal towards the axis, towards the origin on the
    // axis, zero at the origin.
    static glm::vec3 beamDirection(const glm::vec3& p);
    const LineRenderer* line() const;
    // Frames whose beam hit the planet so far.
    int hittingFrames() const { return hittingFrames_; }

private:
    void moveTowardsPlanet();
    void shootAndRotate();
    void fireLaser();
    Camera* mainCamera();

    Ref<LineRenderer> lr;
    Ref<Camera> camera_;
    Ref<MakeHole> makeHole;
    Ref<DamageMarkers> markers;
    Ref<SoundEffects> soundEffects;
    Ref<CountryFinder> countryFinder;
    GameInstance* gameInstance = nullptr;
    int hittingFrames_ = 0;
};

}  // namespace orbiclast
