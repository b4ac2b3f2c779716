#include "menu/MenuController.h"

#include <cctype>

#include "platform/ui/Text.h"

namespace orbiclast {

void MenuController::start() { setQualityText(); }

void MenuController::setQualityText() {
    Text* label = qualityText.get();
    if (!label) return;
    std::string quality = gameInstance.quality;
    for (char& c : quality) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label->text = "Quality: " + quality;
}

}  // namespace orbiclast
