#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class Button;
class GameObject;
class Scene;
class Text;
class Transform;

// How a panel looks and where it goes, in canvas units of the canvas it is on.
struct PanelDef {
    enum class Placement { Centre, Top, Bottom };

    std::string name;   // the panel object's name
    std::string title;  // "" for none
    float width = 480.0f;
    float headerHeight = 88.0f;  // the title and the close button (a padding less high)
    float titleSize = 30.0f;
    float padding = 8.0f;  // around the rows, between columns
    float rowGap = 4.0f;
    std::string closeName = "Close";  // its object name and label; "" for no close button
    float closeWidth = 96.0f;
    float closeFontSize = 24.0f;
    float margin = 8.0f;  // kept free between the panel and the edge of its room
    // Less room than the header and this much of the rows, and the panel covers its whole
    // parent instead of sharing it with the controls it keeps clear of.
    float leastRows = 160.0f;
    Placement placement = Placement::Centre;
    bool escapeCloses = true;  // false for a panel that stays while the game is played
    glm::vec4 color{0.06f, 0.08f, 0.14f, 0.92f};
    glm::vec4 closeColor{0.16f, 0.2f, 0.3f, 0.95f};
    glm::vec4 labelColor{0.92f, 0.95f, 1.0f, 1.0f};
};

// A panel of the UI: a box with a header (its title and close button) over a column of rows
// that scrolls when it is taller than the room the panel gets. Every panel opens, closes, fits
// and scrolls the same way:
// - Open and close: `open`, `close`, `toggle`, or the panel object's active flag set by its
//   owner. The close button and Escape run `onClose` (its default hides the panel). Escape
//   closes one panel a frame: the one opened last.
// - Fitting (at the frame's late update and on `open`): the panel's room is its parent's box
//   less `margin`, less the bands taken by `keepClearOf` (an object in the upper half of the
//   parent takes everything above its bottom edge, one in the lower half everything below its
//   top edge), so it never covers its opener or the bars it sits between. Where that room is
//   too small (see PanelDef::leastRows) it takes the whole parent (`covering`). Its width is
//   at most its def's, its height at most what its rows need.
// - Scrolling, while the rows are taller than the view: the wheel over the panel, and a drag
//   of the mouse or a finger that starts on the rows (past a few pixels it is a drag, and the
//   button it began on is not pressed; a drag that starts on a slider moves the slider). A
//   thin indicator at the right edge shows where the view is. Rows out of view are clipped
//   (see RectMask) and can still be pressed by name.
//
// The panel object has the parts "Header" (with "Title" and the close button), "View" (with
// "Rows", the rows' parent) and "ScrollIndicator".
class Panel : public Component {
public:
    std::function<void()> onClose;
    std::vector<Ref<GameObject>> keepClearOf;

    // A hidden panel under `parent` (the centre of its box).
    static Panel* create(Scene& scene, Transform* parent, const PanelDef& def);

    // A row across the panel under the last one, `height` canvas units high.
    GameObject* addRow(float height);
    // For rows that their owner places under rows() itself: how tall they are together.
    void setRowsHeight(float height);
    // Moves `item` into `row`, in column `column` of `columns` equal ones (spanning `span`).
    void placeInRow(GameObject& row, GameObject& item, int column = 0, int columns = 1,
                    int span = 1) const;

    void open();
    void close();  // runs onClose
    void toggle();
    bool isOpen() const;

    // How far the rows are scrolled, in canvas units, from 0 (the first row at the top) to
    // scrollRange().
    float scroll() const { return scroll_; }
    float scrollRange() const;
    void setScroll(float units);
    bool covering() const { return covering_; }
    float rowsHeight() const { return rowsHeight_; }
    const PanelDef& def() const { return def_; }

    GameObject* rows() const { return rows_.get(); }
    Button* closeButton() const { return closeButton_.get(); }
    Text* title() const { return title_.get(); }

    // Sizes and places the panel for its parent's box now.
    void fit();

    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void opened();
    void applyScroll();
    void readScrollInput();

    PanelDef def_;
    Ref<GameObject> header_;
    Ref<GameObject> view_;
    Ref<GameObject> rows_;
    Ref<GameObject> indicator_;
    Ref<Button> closeButton_;
    Ref<Text> title_;
    float rowsHeight_ = 0.0f;
    float viewHeight_ = 0.0f;
    float scroll_ = 0.0f;
    bool covering_ = false;
    int64_t openedAt_ = -1;
    int64_t seenFrame_ = -2;
    bool pressed_ = false;   // the pointer went down on the rows
    bool dragging_ = false;  // and has moved far enough to scroll them
    float pressY_ = 0.0f;
    float pressScroll_ = 0.0f;
};

}  // namespace orbiclast
