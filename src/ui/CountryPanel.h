#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class CountryFinder;
class GameObject;
class Panel;
class Scene;
class Text;
class Transform;

// The casualty board as the player sees it: on Earth once a country is hit, its total (a
// button) over a list of the rows (a Panel that scrolls by wheel or drag, with its indicator).
// Tapping the total folds the list away or brings it back; on a narrow screen the board starts
// folded, so it does not lie over the planet. It redraws only when the board changed.
class CasualtyPanel : public Component {
public:
    Ref<CountryFinder> finder;
    Ref<GameObject> board;  // the whole board, placed by the game layout
    Ref<Panel> list;
    Ref<Text> total;
    Ref<GameObject> borders;  // the Borders button: offered where there are countries
    Ref<Text> bordersLabel;   // says whether the map shows

    void update() override;
    // The layout's word on whether the screen is too narrow for the open list; the board
    // folds (or unfolds) when that changes.
    void setFolding(bool narrow);
    void toggleFolded();
    bool folded() const { return folded_; }

private:
    void apply();

    uint64_t seenVersion_ = ~0ull;
    bool narrow_ = false;
    bool folded_ = false;
};

// Gives the country component its border material and its board (row template and parent),
// builds the board under `canvas` and a "Borders" button that shows and hides the map.
void addCountryMapAndBoard(Scene& scene, CountryFinder& finder, Transform& canvas);

}  // namespace orbiclast
