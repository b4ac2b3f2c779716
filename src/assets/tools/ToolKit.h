#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "assets/Sprites.h"
#include "assets/ToolList.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/Template.h"

namespace orbiclast {

class Beam;
class GameObject;
class ParticleSystem;
class Shockwave;
class SpriteCanvas;
class Texture;
struct GameAssets;

// What the tools' own files build their templates and icons from.
namespace ToolKit {

// Templates. Meshes and materials are made once per template and shared by its instances.
void addMesh(GameObject& o, MeshRef mesh, MaterialRef material);
MaterialRef colour(const std::string& shader, glm::vec4 c,
                   std::shared_ptr<Texture> texture = nullptr);
// A one-off burst of soft particles in world space that grow and fade.
ParticleSystem* burst(GameObject& o, const std::string& shader, glm::vec4 color, int count,
                      float size, float speed, float lifetime);
// Smoke of a blast: `count` puffs of `color` rising in a cone of `angle` degrees at about
// `speed`, born `delay` seconds in (once the fireball has shown), thickest a third into their
// `lifetime` and clear at its end.
ParticleSystem* smokePuffs(GameObject& o, glm::vec4 color, int count, float size, float speed,
                           float lifetime, float angle, float delay);
// The ground's shockwave: a child of `root` lying flat on the ground, a ring of `ring` drawn
// with `material`, growing from `startScale` to `endScale` while its `color` fades.
Shockwave* shockwave(GameObject& root, const MeshRef& ring, const MaterialRef& material,
                     glm::vec4 color, float startScale, float endScale);
// A damage marker: one quad of the marker's size with its sprite, named as the marker.
TemplateRef markerTemplate(const GameAssets& assets, const ToolMarker& marker);

struct BeamLook {
    glm::vec4 color;     // the line, and the end effect's particles
    glm::vec4 hot;       // the end effect's bright centre
    float width;         // of the line where it leaves the spawn place
    float particleRate;  // end effect particles per second
    float particleSpeed;
    // What the beam leaves on the track behind its end for a while (rate 0: nothing): still
    // particles of `trailColor` fading over `trailSeconds`, like a burn cooling or frost
    // sparkling.
    glm::vec4 trailColor{0.0f};
    float trailSize = 0.0f;
    float trailRate = 0.0f;
    float trailSeconds = 0.0f;
};
// A held beam: a glowing line from the spawn place to the hit and a looping particle effect
// at the hit (`endVFX`). `addBeam` puts the beam component on the root.
TemplateRef beamTemplate(const std::string& name, const BeamLook& look,
                         std::function<Beam*(GameObject&)> addBeam);
// An object that appears where the controller puts it and leaves again, for tools whose
// behaviour is still to come.
TemplateRef placeholder(const std::string& name);

// The rocket's impact, which the tool controller places itself: the smoke and the scorch mark.
TemplateRef smoke(const GameAssets& assets);
TemplateRef rocketMarker(const GameAssets& assets);

// Icons, on a unit canvas (0..1 both ways).
glm::vec4 rgba(int r, int g, int b, float a = 1.0f);
float drop(glm::vec2 p, glm::vec2 c, float r);  // a water drop's distance
void drawBeam(SpriteCanvas& c, glm::vec4 glowColor, glm::vec4 core);
void snowflake(SpriteCanvas& c, glm::vec2 centre, float r, glm::vec4 color);

}  // namespace ToolKit
}  // namespace orbiclast
