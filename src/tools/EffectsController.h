#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deformation/DamageMarkers.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ray.h"
#include "platform/RaycastHit.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class CountryFinder;
class GameInstance;
class MakeHole;
class SoundEffects;

// The tool controller: holds the selected tool, turns presses on the planet into strikes and
// performs the missile impacts. It sits on the planet object, because contacts reach only the
// components of the objects that touch.
//
// Each frame (update) it looks for a fresh press: a "Fire1" press whose ray from the main
// camera hits an object named with "Planet" or "multiplier", or a first touch in its began
// phase whose ray hits anything. Either applies the selected tool at the hit. A touch that
// began this frame also drives "Fire1", so on such a frame only the touch check runs: one tap
// applies the tool once.
//
// Applying a tool creates its object from the template (a missile, a bomb, a beam, an
// attacker) and hands over the hit; the controller keeps no list of them. Templates left
// empty make their tool do nothing. The scene sets every template and object field before
// the component starts; `start` takes the sound singleton and the MakeHole and CountryFinder
// of the object tagged "hole_maker".
//
// A contact with an object whose name contains "missile" is that missile's impact, at the hit
// stored in it at launch: smoke, removal of nearby non-laser damage markers, a crater, a new
// damage marker in the marker plane and the country damage. The missile ends itself on the
// same contact.
class EffectsController : public Component {
public:
    // A tool's number: its place in the game's tool list. The members name the game's own
    // tools; a tool added to the list takes the next number without a member of its own.
    enum class ToolType : std::int32_t {
        WATER = 0,
        OXYGEN = 1,
        ROCKET = 2,
        LASER = 3,
        ICE_LASER = 4,
        REPAIR = 5,
        BOMB = 6,
        ALLIEN_SHIP = 7,
        SKULL = 8,
        WATER_LASER = 9,
    };

    // What a press with a tool does with the tool's template.
    enum class PressKind : std::uint8_t {
        Nothing,     // nothing is made
        Missile,     // a Missile flies from the spawn place to the hit (hitRocket)
        Bomb,        // a Bomb is pushed from below the view to the hit (hitBomb)
        Beam,        // a held beam starts at the spawn place (hitLaser and the other beams)
        AllienShip,  // the AllienShip flies from the camera (hitAllienShip)
        Skull,       // the Skull flies from the camera (hitSkull)
    };

    // Render layer of every damage marker, by name and by number: the marker plane's.
    static inline const std::string& deformationLayer = DamageMarkers::layerName;
    static constexpr int kDeformationLayer = DamageMarkers::kLayer;

    // Reference for spawn places: missiles and beams start at its local (0, -0.3, -1); smoke
    // effects are its children; missiles, bombs and attackers end up under its grandparent
    // (the scene root when it has none).
    Ref<GameObject> planetParent;
    TemplateRef smokeTemplate;  // expected to carry Explosion (the impact's sound)
    // Parent of every damage marker: the object tagged "DamagePrefabParent".
    Ref<GameObject> damageMarkerParent;
    TemplateRef damageMarkerTemplate;
    // One tool as the controller knows it.
    struct ToolSlot {
        std::string name;  // upper case, as selectTool, the strike log and the state dump say it
        PressKind press = PressKind::Nothing;
        TemplateRef tmpl;  // empty: the tool's press makes nothing
    };
    // By tool number. Empty in a new controller: the scene fills it from the game's tool list
    // before the component starts. The missile template's instances must carry Missile and have
    // names containing "missile".
    std::vector<ToolSlot> tools;
    // The slot of a tool that is in the table.
    TemplateRef& toolTemplate(ToolType tool);
    const TemplateRef& toolTemplate(ToolType tool) const;

    // The tool applied on the next press; LASER until `selectTool` changes it.
    ToolType selectedTool = ToolType::LASER;

    EffectsController();

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

    // Selects by tool name in any case, or by its number in decimal ("rocket", "ROCKET" and
    // "2" select ROCKET); anything else selects WATER. Plays the selection sound, sends
    // "Weapon Choosen <NAME>" and, for ALLIEN_SHIP, hides the country map.
    void selectTool(const std::string& toolType);

    // The press of the selected tool's kind; tools of kind Nothing (WATER, OXYGEN) and numbers
    // outside the table do nothing.
    void applyTool(const Ray& ray, const RaycastHit& hit);
    // What a press of `kind` does with `tool`'s template. Returns the created object (null when
    // the template is unset or a scene object it needs is missing).
    GameObject* press(PressKind kind, ToolType tool, const Ray& ray, const RaycastHit& hit);

    // The spawn operations of the game's tools, each the press of its kind with its own
    // template.
    GameObject* hitRocket(const Ray& ray, const RaycastHit& hit);
    GameObject* hitBomb(const Ray& ray, const RaycastHit& hit);
    GameObject* hitLaser();
    GameObject* hitIceLaser();
    GameObject* hitRepair();
    GameObject* hitWaterLaser();
    GameObject* hitAllienShip(const RaycastHit& hit);
    GameObject* hitSkull(const RaycastHit& hit);

    // The missile impact of `object`; objects whose names lack "missile" are ignored.
    void hitHappened(GameObject& object);
    // Missile impacts performed since this controller started.
    int missileImpacts() const { return missileImpacts_; }

    // A mesh texture coordinate on the marker plane (z = 0), as DamageMarkers maps it: for
    // quality "high" the range 0.015..0.985 spans x -2.28..2.28 and y -2.2..2.2; for any other
    // quality 0..1 spans the same plane shifted by (+0.05, -0.05).
    static glm::vec2 mapToTexture(glm::vec2 coords, const std::string& quality);
    // Where an attacker flies for a hit at `hitPoint`: pushed out horizontally by half.
    static glm::vec3 attackerDestination(const glm::vec3& hitPoint);

    // The tool's name ("ROCKET"); numbers outside the table print as digits.
    std::string toolName(ToolType tool) const;
    // The tool's name, "" for numbers outside the table.
    std::string_view toolNameView(ToolType tool) const;
    // The parse of selectTool; nothing when the text names no tool of the table.
    std::optional<ToolType> parseTool(std::string_view text) const;

private:
    // Places a new object at the spawn place: world (0, -0.3, -1), then under `planetParent`
    // keeping those local values.
    GameObject* spawnUnderPlanetParent(const TemplateRef& tmpl, const glm::vec3& position);
    GameObject* launch(ToolType tool, const Ray& ray, const RaycastHit& hit);
    GameObject* dropBomb(ToolType tool, const Ray& ray, const RaycastHit& hit);
    template <class Attacker>
    GameObject* sendAttacker(ToolType tool, const RaycastHit& hit);
    Transform* planetGrandparent() const;
    bool castFromCamera(const glm::vec3& screenPoint, Ray& ray, RaycastHit& hit);
    void warnOnce(bool& warned, const std::string& message);

    GameInstance* gameInstance = nullptr;
    Ref<SoundEffects> soundEffects;
    Ref<MakeHole> makeHole;
    Ref<CountryFinder> countryFinder;

    int missileImpacts_ = 0;
    bool warnedNoCamera_ = false;
    bool warnedNoMissile_ = false;
    bool warnedNoPlanetParent_ = false;
};

}  // namespace orbiclast
