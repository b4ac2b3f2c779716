#pragma once

#include <glm/vec3.hpp>
#include <string_view>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ray.h"
#include "platform/RaycastHit.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class Camera;
class CountryFinder;
class DamageMarkers;
class GameInstance;
class LineRenderer;
class SoundEffects;

// What the held beams (Laser, IceLaser, WaterLaser, Repair) share: the line on the beam
// object, the end effect at the hit and the ray from the main camera through the pointer.
// A beam object comes from its template, which carries a LineRenderer, the beam component and
// its `endVFX` child; the tool controller only creates it. From then on the beam works on its
// own in its `update`, once per frame, and destroys its object in the frame "Fire1" is
// released.
class Beam : public Component {
public:
    Ref<GameObject> endVFX;  // set in the template

    // "laser", "ice", "water" or "repair".
    virtual std::string_view kind() const = 0;
    // A beam's life, press to release, is one action for the strike observer.
    void awake() override;
    void onDestroy() override;
    // The beam's line (null before start or without one).
    const LineRenderer* line() const;

    // Marker laying, shared by the marking beams. Nothing when `point` lies closer than
    // `spacing` to `lastPosition`; otherwise every marker within 0.3 of `point` whose name does
    // not contain the template's name is destroyed and a new marker from `tmpl` is made at
    // `point`. Returns that marker; the caller records `lastPosition`.
    static GameObject* layMarker(DamageMarkers& markers, const Template& tmpl,
                                 const glm::vec3& point, float spacing,
                                 const glm::vec3& lastPosition);
    static constexpr float kRemovalRadius = 0.3f;
    static constexpr glm::vec3 kNoMarkerYet{100.0f, 100.0f, 100.0f};

protected:
    // The line renderer of the object, switched to world coordinates.
    void takeLine();
    // Start of the ice, water and repair beams: line from the object to the world origin, end
    // effect at -0.1 x the camera's forward (local).
    void drawToOrigin();
    // This frame's button state: in the frame "Fire1" is released the beam destroys its object
    // and runs `stop` on `sounds` (when there is one); true only while the button is held.
    bool held(SoundEffects* sounds, void (SoundEffects::*stop)());
    // The ray from the main camera through the pointer and what it hits first.
    bool castPointer(Ray& ray, RaycastHit& hit);
    // One frame of a beam that works on the planet only: false in the frame "Fire1" is released
    // (`held` with `stopAudio`), while it is up, and when the pointer ray's first hit is not
    // named with "Planet"; otherwise the beam renews its sound (`playHit`) and draws to the hit,
    // which it hands back in `hit`.
    bool heldOnPlanet(SoundEffects* sounds, RaycastHit& hit);
    // The sound renewed in each frame that heldOnPlanet meets the planet.
    virtual void playHit(SoundEffects& /*sounds*/) {}
    // End effect at the hit, moved 0.1 towards the camera; line from the object to the hit.
    void drawTo(const glm::vec3& hitPoint);
    // The marker parent of the scene ("DamagePrefabParent"), found once.
    DamageMarkers* findMarkers();
    // The main camera, looked up again only when the one found before is gone.
    Camera* mainCamera();

    Ref<LineRenderer> lr;
    Ref<Camera> camera_;
};

// The ice and water lasers: they mark and count, they do not crater. Each frame that "Fire1"
// is held and the pointer ray's first hit is an object named with "Planet", the beam renews its
// sound, draws to the hit, and lays a marker of its own kind spaced `markerSpacing()` from its
// last one; only a frame that placed a marker counts country damage. Release destroys the beam
// and stops every one-shot of the main sound source (`stopAudio`).
class MarkingBeam : public Beam {
public:
    TemplateRef markerTemplate;  // set in the template
    glm::vec3 lastPosition = kNoMarkerYet;

    MarkingBeam();
    void start() override;
    void update() override;

protected:
    virtual float markerSpacing() const = 0;
    virtual void playStart(SoundEffects& sounds) = 0;
    void playHit(SoundEffects& sounds) override = 0;
    // After the new marker is parented, before its position is read back.
    virtual void placed(GameObject& /*marker*/) {}

    GameInstance* gameInstance = nullptr;
    Ref<SoundEffects> soundEffects;
    Ref<CountryFinder> countryFinder;
    Ref<DamageMarkers> markers;
};

}  // namespace orbiclast
