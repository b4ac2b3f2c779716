#include "countries/CountryFinder.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>

#include "countries/NumberUtil.h"
#include "countries/RingThinning.h"
#include "platform/Camera.h"
#include "platform/Json.h"
#include "platform/LineRenderer.h"
#include "platform/Log.h"
#include "platform/PhysicsWorld.h"
#include "platform/Ray.h"
#include "platform/RaycastHit.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/GameInstance.h"
#include "state/StrikeObserver.h"

namespace orbiclast {

namespace {

constexpr int kEarth = 2;
constexpr float kLineWidth = 0.002f;
// Borders stay at least this many pixels wide however far the camera is.
constexpr float kMinLinePixels = 1.25f;

std::string describe(const std::string& name, const std::string& what) {
    return "country outline " + (name.empty() ? std::string("(unnamed)") : "'" + name + "'") +
           ": " + what;
}

// A feature of the outline document as the map draws it.
struct Outline {
    std::string name;
    std::vector<glm::vec2> ring;  // longitude, latitude: the largest polygon's, thinned
};

// The features in order up to the first faulty one, and what was wrong with that one.
struct Outlines {
    std::vector<Outline> list;
    std::string error;
};

bool readOutline(const nlohmann::json& feature, Outline& out, std::string& error) {
    std::string name;
    if (!feature.is_object()) {
        error = describe(name, "a feature is not an object");
        return false;
    }
    const auto properties = feature.find("properties");
    const auto admin = properties != feature.end() && properties->is_object()
                           ? properties->find("ADMIN")
                           : feature.end();
    if (properties == feature.end() || !properties->is_object() || admin == properties->end() ||
        !admin->is_string()) {
        error = describe(name, "a feature lacks its \"properties\".\"ADMIN\" name");
        return false;
    }
    name = admin->get<std::string>();
    const auto geometry = feature.find("geometry");
    const auto coordinates = geometry != feature.end() && geometry->is_object()
                                 ? geometry->find("coordinates")
                                 : feature.end();
    if (geometry == feature.end() || !geometry->is_object() || coordinates == geometry->end() ||
        !coordinates->is_array() || coordinates->empty()) {
        error = describe(name, "no \"geometry\".\"coordinates\" array of polygons");
        return false;
    }
    // The polygon whose outer ring lists the most positions; the first of equal ones.
    const nlohmann::json* largest = nullptr;
    for (const nlohmann::json& polygon : *coordinates) {
        if (!polygon.is_array() || polygon.empty() || !polygon[0].is_array()) {
            error = describe(name, "a polygon is not an array of rings");
            return false;
        }
        if (!largest || polygon[0].size() > (*largest)[0].size()) largest = &polygon;
    }
    std::vector<glm::vec2> ring;
    ring.reserve((*largest)[0].size());
    for (const nlohmann::json& position : (*largest)[0]) {
        if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
            !position[1].is_number()) {
            error = describe(name, "a position is not a [longitude, latitude] pair");
            return false;
        }
        ring.emplace_back(position[0].get<float>(), position[1].get<float>());
    }
    out.name = std::move(name);
    out.ring = RingThinning::minify(ring);
    return true;
}

Outlines readOutlines(const nlohmann::json& doc) {
    Outlines outlines;
    const auto features = doc.find("features");
    if (features == doc.end() || !features->is_array()) {
        outlines.error = "the outline document has no \"features\" array";
        return outlines;
    }
    outlines.list.reserve(features->size());
    for (const nlohmann::json& feature : *features) {
        Outline outline;
        if (!readOutline(feature, outline, outlines.error)) break;
        outlines.list.push_back(std::move(outline));
    }
    return outlines;
}

}  // namespace

struct CountryFinder::Document {
    Outlines outlines;
};

CountryFinder::CountryFinder() : gameInstance(&GameInstance::getInstance()) {}

CountryFinder::~CountryFinder() = default;

glm::vec2 CountryFinder::toLonLat(glm::vec2 uv) {
    return {uv.x * 360.0f - 180.0f, uv.y * 180.0f - 90.0f};
}

bool CountryFinder::familyMode() {
    const auto value = Services::settings().get("family_mode");
    return value && *value == "1";
}

namespace {

// Read off the main thread: the outlines come parsed, checked and thinned, and neither
// document's text is kept.
struct ParsedDocuments {
    TextResource outlines;
    std::string outlinesProblem;  // the outline document cannot be read as one
    Outlines read;
    TextResource population;
    JsonParseResult populationParsed = JsonParseResult::failure("not read");
};

ParsedDocuments readDocuments() {
    ParsedDocuments docs;
    docs.outlines = Resources::loadText("countries_cleaned");
    if (docs.outlines.ok) {
        JsonParseResult parsed = Json::parse(docs.outlines.text, docs.outlines.path);
        if (!parsed.ok() || !parsed.document().is_object()) {
            docs.outlinesProblem =
                parsed.ok() ? docs.outlines.path + " is not a JSON object" : parsed.error();
        } else {
            docs.read = readOutlines(parsed.document());
        }
    }
    docs.outlines.text.clear();
    docs.outlines.text.shrink_to_fit();
    docs.population = Resources::loadText("countries_population");
    if (docs.population.ok) {
        docs.populationParsed = Json::parse(docs.population.text, docs.population.path);
    }
    return docs;
}

struct Prefetch {
    std::mutex mutex;
    std::string assetsDir;  // the folder the documents were read from
    std::future<ParsedDocuments> documents;
};

Prefetch& prefetch() {
    static Prefetch p;
    return p;
}

// The prefetched documents when they come from the folder in use now, else read here.
ParsedDocuments takePrefetched() {
    Prefetch& p = prefetch();
    std::future<ParsedDocuments> documents;
    std::string dir;
    {
        std::lock_guard lock(p.mutex);
        documents = std::move(p.documents);
        dir = std::move(p.assetsDir);
    }
    if (documents.valid()) {
        ParsedDocuments docs = documents.get();
        if (dir == Resources::assetsDir()) return docs;
    }
    return readDocuments();
}

}  // namespace

void CountryFinder::prefetchDocuments() {
    Prefetch& p = prefetch();
    std::lock_guard lock(p.mutex);
    if (p.documents.valid()) return;
    p.assetsDir = Resources::assetsDir();
    p.documents = std::async(std::launch::async, readDocuments);
}

void CountryFinder::start() {
    GameObject* parent = scene().createObject("Map -> Parent ");
    parentMap = parent;

    ParsedDocuments docs = takePrefetched();
    const TextResource& outlines = docs.outlines;
    if (!outlines.ok) {
        Log::error("country map: " + outlines.error);
        return;
    }
    if (!docs.outlinesProblem.empty()) {
        Log::error("country map: " + docs.outlinesProblem);
        return;
    }
    document_ = std::make_unique<Document>();
    document_->outlines = std::move(docs.read);

    const TextResource& population = docs.population;
    if (!population.ok) {
        Log::error("country map: " + population.error);
        return;
    }
    const JsonParseResult& table = docs.populationParsed;
    if (!table.ok() || !table.document().is_array()) {
        Log::error("country map: " +
                   (table.ok() ? population.path + " is not a JSON array" : table.error()));
        return;
    }
    for (const nlohmann::json& row : table.document()) {
        const auto country = row.is_object() ? row.find("country") : row.end();
        const auto people = row.is_object() ? row.find("population") : row.end();
        if (!row.is_object() || country == row.end() || !country->is_string() ||
            people == row.end() || !people->is_number_unsigned() ||
            people->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            Log::error("country map: " + population.path +
                       ": every entry needs a \"country\" text and a \"population\" "
                       "integer of 0 or more");
            return;
        }
        const std::string name = country->get<std::string>();
        if (!countriesPopulation.emplace(name, people->get<int64_t>()).second) {
            Log::error("country map: " + population.path + ": \"" + name + "\" is listed twice");
            return;
        }
    }

    const Planet* planet = gameInstance->selectedPlanet.get();
    if (planet && planet->index == kEarth) {
        redrawMap();
        // A redraw that stopped at a faulty feature ends the start-up here, map still shown.
        if (parent->transform().localScale().x == 2.0f) toggleMap(false);
    }
}

void CountryFinder::redrawMap(float shiftX) {
    gameInstance->countries.clear();
    GameObject* parent = parentMap.get();
    if (!parent || !document_) {
        refreshLookup();
        return;
    }
    parent->transform().setLocalScale(glm::vec3(1.0f));
    fittedToSkull_ = false;
    for (const Outline& outline : document_->outlines.list) drawMap(&outline, shiftX);
    refreshLookup();
    if (const std::string& error = document_->outlines.error; !error.empty()) {
        Log::error("country map: " + error);
        counter = 0;
        return;
    }
    Log::info("dots = " + std::to_string(counter));
    lastDots_ = counter;
    counter = 0;
    parent->transform().setLocalScale(glm::vec3(2.0f));
    fittedWidth_ = -1.0f;
}

void CountryFinder::drawMap(const void* outlinePtr, float shiftX) {
    const Outline& outline = *static_cast<const Outline*>(outlinePtr);
    const std::string& name = outline.name;
    auto country = std::make_shared<Country>();
    country->name = name;
    const auto people = countriesPopulation.find(name);
    country->population = people == countriesPopulation.end() ? 0 : people->second;

    GameObject* parent = parentMap.get();
    GameObject* object = scene().createObject("Map -> " + name);
    if (GameObject* root = mapRoot.get()) parent->transform().setParent(&root->transform(), true);
    object->transform().setParent(&parent->transform(), true);

    const std::vector<glm::vec2>& kept = outline.ring;
    GameObject* lineObject =
        scene().createObject("Map -> " + std::to_string(kept.size()), &object->transform());
    auto* line = lineObject->addComponent<LineRenderer>();
    if (lineMaterial) line->setSharedMaterial(lineMaterial);
    line->setWidth(kLineWidth, kLineWidth);
    line->useWorldSpace = false;
    line->loop = false;
    std::vector<glm::vec3> positions;
    positions.reserve(kept.size());
    for (const glm::vec2& p : kept) {
        ++counter;
        const float lon = p.x * 3.1415927f / 180.0f;
        const float lat = p.y * 3.1415927f / 180.0f;
        positions.emplace_back(std::cos(lat) * std::cos(lon), std::sin(lat),
                               std::cos(lat) * std::sin(lon));
    }
    line->setPositions(std::move(positions));
    country->polygons.emplace_back(kept);
    gameInstance->countries.push_back(std::move(country));

    float yaw = 0.0f;
    if (GameObject* root = mapRoot.get()) yaw = root->transform().eulerAngles().y;
    object->transform().rotateAround(glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                                     shiftX + 180.0f + yaw);
}

void CountryFinder::toggleMap(bool on) {
    if (GameObject* parent = parentMap.get()) parent->setActive(on);
    fittedWidth_ = -1.0f;
}

bool CountryFinder::mapVisible() const {
    const GameObject* parent = parentMap.get();
    return parent && parent->activeSelf();
}

void CountryFinder::refreshLookup() {
    // Built after the redraw (see lateUpdate), or by a strike that comes first.
    lookupStale_ = true;
    staleSince_ = Time::frameCount();
    lookupKey_.clear();
    for (const auto& c : gameInstance->countries) {
        lookupKey_.push_back(c.get());
        for (const Polygon& p : c ? c->polygons : std::vector<Polygon>{}) {
            lookupKey_.push_back(reinterpret_cast<const void*>(p.points.size()));
        }
    }
}

void CountryFinder::createDmg(const RaycastHit& hit) {
    if (StrikeObserver* o = StrikeObserver::active()) o->countryHit(*this, hit.textureCoord);
    const Planet* planet = gameInstance->selectedPlanet.get();
    if (!planet || planet->index != kEarth) return;
    // Records may have been replaced by someone else since the last redraw.
    size_t k = 0;
    bool same = true;
    for (const auto& c : gameInstance->countries) {
        if (k >= lookupKey_.size() || lookupKey_[k++] != c.get()) {
            same = false;
            break;
        }
        for (const Polygon& p : c ? c->polygons : std::vector<Polygon>{}) {
            if (k >= lookupKey_.size() ||
                lookupKey_[k++] != reinterpret_cast<const void*>(p.points.size())) {
                same = false;
                break;
            }
        }
        if (!same) break;
    }
    if (!same || k != lookupKey_.size()) refreshLookup();
    if (lookupStale_) {
        lookup_.build(gameInstance->countries);
        lookupStale_ = false;
    }

    const glm::vec2 lonLat = toLonLat(hit.textureCoord);
    const int index = lookup_.find(lonLat.x, lonLat.y);
    if (index < 0) return;
    gameInstance->countries[static_cast<size_t>(index)]->hit += 1;
    drawCasualties();
}

void CountryFinder::restoreHits(const std::vector<int32_t>& hits) {
    const auto& countries = gameInstance->countries;
    if (hits.size() != countries.size()) return;
    bool changed = false;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (!countries[i] || countries[i]->hit == hits[i]) continue;
        countries[i]->hit = hits[i];
        changed = true;
    }
    if (changed) drawCasualties();
}

void CountryFinder::drawCasualties() {
    std::vector<Country*> struck;
    for (const auto& c : gameInstance->countries) {
        if (c && c->hit > 0) struck.push_back(c.get());
    }
    std::stable_sort(struck.begin(), struck.end(), [](const Country* a, const Country* b) {
        return a->getDead() > b->getDead();
    });
    board_.clear();
    ++boardVersion_;
    if (struck.empty()) return;
    const int64_t top = struck.front()->getDead();
    const float topRoot = std::sqrt(static_cast<float>(top));
    const bool family = familyMode();
    GameObject* parent = casualtiesParent.get();
    for (size_t i = 0; i < struck.size(); ++i) {
        const Country& country = *struck[i];
        const int64_t dead = country.getDead();
        BoardRow row;
        row.name = country.name;
        row.deadText = family ? std::to_string(country.hit) : NumberUtil::FormatNumber(dead);
        row.y = -50.0f - 60.0f * static_cast<float>(i);
        // Every struck country may have nobody to lose; the bars are then empty.
        row.barWidth = top > 0 ? std::sqrt(static_cast<float>(dead)) * (350.0f / topRoot) : 0.0f;
        board_.push_back(row);

        if (!parent || !casualtyRowTemplate) continue;
        GameObject* object = rows_[country.name].get();
        if (!object) {
            object = scene().instantiate(*casualtyRowTemplate, &parent->transform());
            rows_[country.name] = object;
            const std::vector<Text*> labels = object->getComponentsInChildren<Text>(true);
            if (!labels.empty()) labels[0]->text = country.name;
        }
        object->transform().setLocalPosition({100.0f, row.y, 0.0f});
        const std::vector<Text*> labels = object->getComponentsInChildren<Text>(true);
        if (labels.size() > 1) labels[1]->text = row.deadText;
        if (auto* bar = object->getComponentInChildren<RawImage>(true)) {
            if (auto* rect = bar->gameObject().getComponent<RectTransform>()) {
                rect->sizeDelta = {row.barWidth, 30.0f};
            }
        }
    }
}

void CountryFinder::resetState() {
    for (const auto& c : gameInstance->countries) {
        if (c) c->hit = 0;
    }
    if (GameObject* parent = casualtiesParent.get()) {
        for (Transform* child : parent->transform().children())
            scene().destroy(&child->gameObject());
    }
    if (GameObject* parent = parentMap.get()) {
        for (Transform* child : parent->transform().children())
            scene().destroy(&child->gameObject());
    }
    rows_.clear();
    board_.clear();
    ++boardVersion_;
}

void CountryFinder::lateUpdate() {
    // Here rather than at the first strike, which would pay for it in the middle of play; a
    // frame later than the redraw, so that a start shows its first frame sooner.
    if (lookupStale_ && Time::frameCount() > staleSince_) {
        lookup_.build(gameInstance->countries);
        lookupStale_ = false;
    }
    if (gameInstance->isSkull && !fittedToSkull_) {
        fittedToSkull_ = true;
        fitMapToSurface();
    }
    fitLineWidth();
}

void CountryFinder::fitMapToSurface() {
    GameObject* parent = parentMap.get();
    if (!parent) return;
    PhysicsWorld& physics = PhysicsWorld::of(scene());
    const glm::vec3 centre = transform().position();
    // Far outside any planet shape, and lifted off the surface as the sphere's lines are drawn.
    constexpr float kOutside = 10.0f;
    constexpr float kLift = 1.005f;
    for (LineRenderer* line : parent->getComponentsInChildren<LineRenderer>(true)) {
        const Transform& t = line->transform();
        std::vector<glm::vec3> points = line->positions();
        for (glm::vec3& p : points) {
            const glm::vec3 world = t.transformPoint(p);
            const glm::vec3 out = world - centre;
            if (glm::length(out) <= 0.0f) continue;
            const glm::vec3 dir = glm::normalize(out);
            const auto hit = physics.raycast(Ray(centre + dir * kOutside, -dir), kOutside);
            if (!hit || hit->gameObject() != &gameObject()) continue;
            p = t.inverseTransformPoint(centre + (hit->point - centre) * kLift);
        }
        line->setPositions(std::move(points));
    }
}

void CountryFinder::fitLineWidth() {
    GameObject* parent = parentMap.get();
    if (!parent || !parent->activeInHierarchy()) return;
    const Camera* camera = Camera::main();
    if (!camera) return;
    // The near side of the globe is about (distance to centre - radius) from the camera.
    const float radius = parent->transform().localScale().x;
    const float distance = std::max(0.1f, glm::length(camera->gameObject().transform().position() -
                                                      parent->transform().position()) -
                                              radius);
    const float height = static_cast<float>(std::max(1, Screen::height()));
    const float unitsPerPixel =
        2.0f * distance * std::tan(glm::radians(camera->fieldOfView) * 0.5f) / height;
    const float multiplier = std::max(1.0f, kMinLinePixels * unitsPerPixel / kLineWidth);
    if (std::fabs(multiplier - fittedWidth_) < 0.01f * multiplier) return;
    fittedWidth_ = multiplier;
    for (LineRenderer* line : parent->getComponentsInChildren<LineRenderer>(true)) {
        line->widthMultiplier = multiplier;
    }
}

}  // namespace orbiclast
