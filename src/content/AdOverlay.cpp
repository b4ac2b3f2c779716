#include "content/AdOverlay.h"

#include <array>
#include <cmath>
#include <string>

#include "content/GameAssets.h"
#include "content/MenuUi.h"
#include "content/UiKit.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"

namespace orbiclast {
namespace {

using namespace uikit;

constexpr std::array<const char*, 4> kLines = {
    "Orbiclast: crater, scorch and repair a planet of your choice.",
    "Thirteen planets to unlock. Which one will you reshape next?",
    "Rockets, lasers, an alien ship and a repair beam: try them all.",
    "Vote on the roadmap for the next feature of Orbiclast.",
};

}  // namespace

void AdOverlay::setShowing(bool showing) {
    if (showing == showing_) return;
    showing_ = showing;
    if (GameObject* r = root.get()) r->setActive(showing);
    if (Canvas* c = canvas.get()) {
        c->modal = showing;
        c->gameObject().setActive(showing);
    }
    Input::current().setCaptured(showing);
    if (showing) {
        // A different card each time.
        const size_t card = static_cast<size_t>(shown_++);
        // Earth first, then a stride that visits every planet.
        if (RawImage* p = picture.get(); p && !pictures.empty())
            p->texture = pictures[(2 + 5 * card) % pictures.size()];
        if (Text* t = line.get()) t->text = kLines[card % kLines.size()];
    }
}

void AdOverlay::update() {
    Advertising& ads = Services::advertising();
    ads.advance(Time::deltaTime());
    const AdScreen* ad = ads.screen();
    setShowing(ad != nullptr);
    if (!ad) return;
    // The menu's scale rule keeps the same minimum sizes.
    if (Canvas* c = canvas.get())
        c->constantScaleFactor = MenuCanvasScaler::scaleFor(Screen::width(), Screen::height(), 100);
    if (Text* t = header.get()) t->text = ad->testMode ? "ADVERTISEMENT (test)" : "ADVERTISEMENT";
    const int seconds = static_cast<int>(std::ceil(ad->remaining()));
    if (Text* t = countdown.get()) {
        if (ad->finished()) {
            t->text = "Thanks for watching";
        } else if (ad->skipAfter >= 0.0f && !ad->canSkip()) {
            const int skipIn = static_cast<int>(std::ceil(ad->skipAfter - ad->elapsed));
            t->text = "Ends in " + std::to_string(seconds) + " s, Skip in " +
                      std::to_string(skipIn) + " s";
        } else {
            t->text = "Ends in " + std::to_string(seconds) + " s";
        }
    }
    if (Button* b = skip.get()) b->gameObject().setActive(ad->canSkip());
    if (Button* b = closeAd.get()) b->gameObject().setActive(ad->finished());
}

void AdOverlay::onDestroy() {
    if (showing_) Input::current().setCaptured(false);
}

AdOverlay* buildAdOverlay(Scene& scene, const GameAssets& assets, GameObject* systems) {
    GameObject* canvasObject = scene.createObject("AdCanvas");
    canvasObject->setLayer(Layers::kUi);
    auto* canvas = canvasObject->addComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->sortingOrder = 100;
    // Full screen and opaque: nothing of the game shows or can be pressed through it.
    GameObject* shade = scene.createObject("AdOverlay", &canvasObject->transform());
    shade->addComponent<RectTransform>()->stretch();
    shade->addComponent<Image>()->color = {0.02f, 0.02f, 0.05f, 1.0f};

    GameObject* card = scene.createObject("Card", &shade->transform());
    place(card, {0.5f, 0.5f}, {520.0f, 560.0f}, {0.0f, 20.0f});
    card->addComponent<Image>()->color = {0.12f, 0.16f, 0.3f, 1.0f};
    GameObject* headerObject = scene.createObject("Header", &card->transform());
    place(headerObject, {0.5f, 1.0f}, {500.0f, 50.0f}, {0.0f, -8.0f});
    Text* header = label(scene, headerObject, "ADVERTISEMENT", 26.0f);
    header->color = kAccent;
    GameObject* pictureObject = scene.createObject("Picture", &card->transform());
    place(pictureObject, {0.5f, 1.0f}, {240.0f, 240.0f}, {0.0f, -64.0f});
    auto* picture = pictureObject->addComponent<RawImage>();
    picture->raycastTarget = false;
    GameObject* lineObject = scene.createObject("Line", &card->transform());
    place(lineObject, {0.5f, 1.0f}, {480.0f, 110.0f}, {0.0f, -312.0f});
    Text* line = label(scene, lineObject, kLines[0], 26.0f);
    GameObject* countdownObject = scene.createObject("Countdown", &card->transform());
    place(countdownObject, {0.5f, 0.0f}, {480.0f, 50.0f}, {0.0f, 100.0f});
    Text* countdown = label(scene, countdownObject, "", 24.0f);

    Button* skip = button(scene, card, "Skip", "Skip", {200.0f, 80.0f}, {-106.0f, 12.0f},
                          [] { Services::advertising().skip(); }, {0.5f, 0.0f});
    Button* closeAd = button(scene, card, "Close ad", "Close ad", {200.0f, 80.0f}, {106.0f, 12.0f},
                             [] { Services::advertising().close(); }, {0.5f, 0.0f});
    skip->gameObject().setActive(false);
    closeAd->gameObject().setActive(false);
    canvasObject->setActive(false);

    auto* overlay = systems->addComponent<AdOverlay>();
    overlay->canvas = canvas;
    overlay->root = shade;
    overlay->picture = picture;
    overlay->header = header;
    overlay->line = line;
    overlay->countdown = countdown;
    overlay->skip = skip;
    overlay->closeAd = closeAd;
    overlay->pictures.assign(assets.menuPictures.begin(), assets.menuPictures.end());
    return overlay;
}

}  // namespace orbiclast
