#include "ui/AdOverlay.h"

#include <array>
#include <cmath>
#include <string>

#include "ads/RewardedVideoAds.h"
#include "assets/GameAssets.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "state/GameInstance.h"
#include "ui/MenuUi.h"
#include "ui/UiKit.h"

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
        const size_t index = static_cast<size_t>(shown_++);
        // Earth first, then a stride that visits every planet.
        if (RawImage* p = picture.get(); p && !pictures.empty())
            p->texture = pictures[(2 + 5 * index) % pictures.size()];
        if (Text* t = line.get()) t->text = kLines[index % kLines.size()];
        if (Panel* p = card.get()) {
            p->setScroll(0.0f);
            p->open();
        }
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
    // A rewarded video says what it is for: the planet of the request, in its picture.
    const RewardedVideoAds* rewarded =
        ad->placementId == "rewardedVideo" ? scene().findObjectOfType<RewardedVideoAds>() : nullptr;
    const int planet = rewarded ? rewarded->planetToUnlock : -1;
    if (Text* t = unlocks.get()) {
        t->text = planet >= 0 && planet < static_cast<int>(GameInstance::planetNames.size())
                      ? "Watch it to unlock " +
                            std::string(GameInstance::planetNames[static_cast<size_t>(planet)])
                      : "";
    }
    if (RawImage* p = picture.get();
        p && planet >= 0 && planet < static_cast<int>(pictures.size())) {
        p->texture = pictures[static_cast<size_t>(planet)];
    }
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

    // The card is a panel: it fits and scrolls on any screen; Close ad sits in its header.
    PanelDef def;
    def.name = "Card";
    def.title = "ADVERTISEMENT";
    def.width = 520.0f;
    def.headerHeight = 88.0f;
    def.titleSize = 26.0f;
    def.closeName = "Close ad";
    def.closeWidth = 150.0f;
    def.closeFontSize = 22.0f;
    def.leastRows = 0.0f;
    def.escapeCloses = false;  // it ends when the service says so
    def.color = {0.12f, 0.16f, 0.3f, 1.0f};
    Panel* card = Panel::create(scene, &shade->transform(), def);
    card->onClose = [] { Services::advertising().close(); };
    Text* header = card->title();
    header->color = kAccent;
    GameObject* pictureRow = card->addRow(240.0f);
    GameObject* pictureObject = scene.createObject("Picture", &pictureRow->transform());
    place(pictureObject, {0.5f, 0.5f}, {240.0f, 240.0f}, {0.0f, 0.0f});
    auto* picture = pictureObject->addComponent<RawImage>();
    picture->raycastTarget = false;
    GameObject* lineObject = scene.createObject("Line", &card->transform());
    card->placeInRow(*card->addRow(100.0f), *lineObject);
    Text* line = label(scene, lineObject, kLines[0], 26.0f);
    GameObject* unlocksObject = scene.createObject("Unlocks", &card->transform());
    card->placeInRow(*card->addRow(44.0f), *unlocksObject);
    Text* unlocks = label(scene, unlocksObject, "", 24.0f);
    unlocks->color = kAccent;
    GameObject* countdownObject = scene.createObject("Countdown", &card->transform());
    card->placeInRow(*card->addRow(44.0f), *countdownObject);
    Text* countdown = label(scene, countdownObject, "", 24.0f);
    GameObject* skipRow = card->addRow(80.0f);
    Button* skip = button(scene, skipRow, "Skip", "Skip", {200.0f, 80.0f}, {0.0f, 0.0f},
                          [] { Services::advertising().skip(); });
    Button* closeAd = card->closeButton();
    skip->gameObject().setActive(false);
    closeAd->gameObject().setActive(false);
    canvasObject->setActive(false);

    auto* overlay = systems->addComponent<AdOverlay>();
    overlay->canvas = canvas;
    overlay->root = shade;
    overlay->picture = picture;
    overlay->card = card;
    overlay->header = header;
    overlay->unlocks = unlocks;
    overlay->line = line;
    overlay->countdown = countdown;
    overlay->skip = skip;
    overlay->closeAd = closeAd;
    overlay->pictures.assign(assets.menuPictures.begin(), assets.menuPictures.end());
    return overlay;
}

}  // namespace orbiclast
