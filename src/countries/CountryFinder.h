#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "countries/CountryLookup.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class GameInstance;
struct RaycastHit;

// Earth's countries: the border map and the casualty board. It sits on the planet object.
//
// `start` creates the map parent "Map -> Parent ", loads the resources "countries_cleaned"
// (GeoJSON outlines: features with "properties"."ADMIN" and MultiPolygon coordinates) and
// "countries_population" (an array of {"country", "population"}), and on Earth draws the map
// and hides it. A missing or malformed resource is logged and ends that step; the game goes on.
//
// `redrawMap` rebuilds `GameInstance.countries` in feature order, one record per feature with
// its largest polygon (thinned by RingThinning::minify), and draws each border as a line on the
// unit sphere under "Map -> NAME"; the map parent, under the camera pivot's parent, is scaled to 2
// when the redraw completes. Once the skull has replaced the planet (`GameInstance.isSkull`),
// the borders are laid onto the skull's surface, as they lay on the sphere. `createDmg` charges a
// strike on Earth to the first country whose outline holds the hit's longitude and latitude and
// rebuilds the board; `resetState` clears hits, rows and drawn borders before a reload.
class CountryFinder : public Component {
public:
    MaterialRef lineMaterial;
    // Copied for each board row: its first Text shows the name, the second the dead, its first
    // RawImage is the bar.
    TemplateRef casualtyRowTemplate;
    Ref<GameObject> casualtiesParent;
    // Set by the scene: the object the map parent hangs under (the camera pivot's parent), so
    // that the borders turn with the world and keep a yaw the map is drawn for; none: the map
    // stays at the top of the scene.
    Ref<GameObject> mapRoot;

    // A row of the board as last drawn, for the state dump and the board panel.
    struct BoardRow {
        std::string name;
        std::string deadText;
        float y = 0.0f;
        float barWidth = 0.0f;
    };

    CountryFinder();
    ~CountryFinder() override;

    void start() override;
    void lateUpdate() override;

    void createDmg(const RaycastHit& hit);
    void resetState();
    // Sets every country's hit count (one entry per record of `GameInstance.countries`, in
    // order) and redraws the board when one changed; a list of another length changes nothing.
    void restoreHits(const std::vector<int32_t>& hits);
    void redrawMap() { redrawMap(0.0f); }
    void redrawMap(float shiftX);
    void toggleMap(bool on);

    bool mapVisible() const;
    GameObject* mapParent() const { return parentMap.get(); }
    // Border points drawn by the last completed redraw.
    int lastDots() const { return lastDots_; }
    const std::vector<BoardRow>& boardRows() const { return board_; }
    // Grows on every board change, so a panel redraws only when needed.
    uint64_t boardVersion() const { return boardVersion_; }
    // The board shows hit counts instead of dead (the settings key "family_mode" is "1").
    static bool familyMode();
    // Reads and parses the outline and population documents on a thread of their own, so the
    // first start() (on the same assets folder) takes them instead of parsing while the player
    // waits. Optional; at most one prefetch is kept.
    static void prefetchDocuments();

    // Longitude and latitude in degrees of a texture coordinate on the Earth texture.
    static glm::vec2 toLonLat(glm::vec2 uv);

private:
    struct Document;

    void drawMap(const void* outline, float shiftX);
    // Moves every border point along its ray from the planet's centre onto the planet's
    // collider, for a planet whose shape is no longer the sphere the map was drawn on.
    void fitMapToSurface();
    void drawCasualties();
    void refreshLookup();
    void fitLineWidth();

    Ref<GameObject> parentMap;
    int counter = 0;
    GameInstance* gameInstance = nullptr;
    std::unordered_map<std::string, int64_t> countriesPopulation;
    std::unique_ptr<Document> document_;

    std::map<std::string, Ref<GameObject>> rows_;
    std::vector<BoardRow> board_;
    uint64_t boardVersion_ = 0;
    int lastDots_ = 0;

    CountryLookup lookup_;
    std::vector<const void*> lookupKey_;  // the records and polygon sizes the lookup was built on
    bool lookupStale_ = true;
    int64_t staleSince_ = 0;  // the frame refreshLookup last ran in
    float fittedWidth_ = -1.0f;
    bool fittedToSkull_ = false;
};

}  // namespace orbiclast
