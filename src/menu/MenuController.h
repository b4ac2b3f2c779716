#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "state/GameInstance.h"

namespace orbiclast {

class Text;

// The planet menu and its panels. This far it keeps the quality label up to date.
class MenuController : public Component {
public:
    Ref<Text> qualityText;  // set by the scene

    void start() override;
    // The label reads "Quality: " and the quality in upper case (Quality: HIGH / Quality: LOW).
    void setQualityText();

private:
    GameInstance& gameInstance = GameInstance::getInstance();
};

}  // namespace orbiclast
