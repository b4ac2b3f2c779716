#include "scenes/AttackerDump.h"

#include <nlohmann/json.hpp>

#include "platform/ClipRecorder.h"
#include "platform/LineRenderer.h"
#include "platform/Scene.h"
#include "share/ShareUi.h"
#include "share/SocialActivities.h"
#include "tools/AllienShip.h"
#include "tools/Skull.h"

namespace orbiclast {
namespace {

nlohmann::json vec(const glm::vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

nlohmann::json lineOf(const LineRenderer* lr) {
    nlohmann::json line = nlohmann::json::array();
    if (lr) {
        for (const glm::vec3& p : lr->worldPositions()) line.push_back(vec(p));
    }
    return line;
}

}  // namespace

void addAttackerState(const Scene& scene, nlohmann::ordered_json& out) {
    nlohmann::json attackers = nlohmann::json::array();
    for (const AllienShip* ship : scene.findObjectsOfType<AllienShip>()) {
        if (ship->isDestroyed()) continue;
        attackers.push_back({{"kind", "ship"},
                             {"state", ship->isMovingTowardsPlanet ? "flying" : "circling"},
                             {"position", vec(ship->transform().position())},
                             {"destination", vec(ship->movingDestination)},
                             {"angle", ship->angle},
                             {"line", lineOf(ship->line())}});
    }
    for (const Skull* skull : scene.findObjectsOfType<Skull>()) {
        if (skull->isDestroyed()) continue;
        attackers.push_back({{"kind", "skull"},
                             {"state", skull->state()},
                             {"position", vec(skull->transform().position())},
                             {"destination", vec(skull->movingDestination)},
                             {"beamLeft", skull->initialLaserDuration},
                             {"morphLeft", skull->laserDuration},
                             {"line", lineOf(skull->line())}});
    }
    out["attackers"] = attackers;
}

void addShareState(const Scene& scene, nlohmann::ordered_json& out) {
    const SocialActivities::Status& s = SocialActivities::status();
    const ShareDialog* dialog = scene.findObjectOfType<ShareDialog>(true);
    const SocialActivities* social = scene.findObjectOfType<SocialActivities>(true);
    const GameObject* nameImage = social ? social->nameImage.get() : nullptr;
    out["share"] = {{"lastCapture", s.lastCapture},
                    {"lastError", s.lastError},
                    {"lastResult", s.lastResult},
                    {"lastTarget", s.lastTarget},
                    {"lastFailure", dialog ? dialog->lastFailure() : std::string()},
                    {"notice", dialog && dialog->notice ? dialog->notice->text() : std::string()},
                    {"presses", s.presses},
                    {"answers", s.answers},
                    {"dialogOpen", dialog && dialog->isOpen()},
                    {"nameImageShown", nameImage && nameImage->activeSelf()}};
    const ClipRing& ring = ClipRecorder::ring();
    out["share"]["clip"] = {{"framesBuffered", ring.size()},
                            {"capacity", ClipRecorder::hasGrabber() ? ring.capacity() : 0},
                            {"width", ring.width()},
                            {"height", ring.height()},
                            {"recording", ClipRecorder::hasGrabber() && !ClipRecorder::paused()},
                            {"encoding", dialog && dialog->clipEncoding()},
                            {"progress", dialog ? dialog->clipProgress() : 0.0f},
                            {"lastClip", dialog ? dialog->lastClip() : std::string()},
                            {"lastError", dialog ? dialog->lastClipError() : std::string()}};
}

}  // namespace orbiclast
