/*
 * Builds a canvas holding an emblem, a title and a progress bar, and keeps the bar in step with a
 * progress function. buildLoadingScreen creates the objects and hands the fill rectangle and the
 * caption to a LoadingBar on the canvas object. From then on that component's update asks the
 * function for its value and resizes and rewrites both. Nothing here hides or removes the canvas,
 * so its end is up to whoever holds the returned object.
 */
#include "ui/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "assets/AppIcon.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace orbiclast {

void LoadingBar::update() {
    // Without a progress function the bar stands at 0, and values outside 0..1 are clamped so the
    // fill can't outgrow its back.
    const float p = progress ? std::clamp(progress(), 0.0f, 1.0f) : 0.0f;
    // With the default width of 600, a progress of 0.25 gives 150 units; the fill never gets
    // narrower than 1.
    if (RectTransform* rt = fill.get()) rt->sizeDelta.x = std::max(1.0f, fullWidth * p);
    if (Text* t = caption.get()) {
        t->text = label + " " + std::to_string(static_cast<int>(std::round(p * 100))) + "%";
    }
}

GameObject* buildLoadingScreen(Scene& scene, std::function<float()> progress, std::string label) {
    GameObject* canvasObject = scene.createObject("LoadingCanvas");
    canvasObject->addComponent<Canvas>()->referenceResolution = {1280.0f, 720.0f};
    Transform* root = &canvasObject->transform();

    // The emblem is the desktop icon's picture, so the game looks like what the player clicked.
    GameObject* emblem = scene.createObject("Emblem", root);
    auto* emblemRect = emblem->addComponent<RectTransform>();
    emblemRect->sizeDelta = {150, 150};
    emblemRect->setAnchoredPosition({0, 205});
    const ImageData art = AppIcon::render(256);
    auto texture = std::make_shared<Texture2D>(art.width, art.height);
    texture->setRawData(art.pixels);
    texture->setWrapMode(TextureWrapMode::Clamp);
    emblem->addComponent<RawImage>()->texture = texture;

    GameObject* title = scene.createObject("Title", root);
    auto* titleRect = title->addComponent<RectTransform>();
    titleRect->sizeDelta = {800, 90};
    titleRect->setAnchoredPosition({0, 80});
    auto* titleText = title->addComponent<Text>();
    titleText->text = "Orbiclast";
    titleText->fontSize = 64;
    titleText->alignment = TextAnchor::MiddleCenter;

    auto* bar = canvasObject->addComponent<LoadingBar>();
    bar->progress = std::move(progress);
    bar->label = std::move(label);

    GameObject* back = scene.createObject("BarBack", root);
    auto* backRect = back->addComponent<RectTransform>();
    // 8 units wider and 8 taller than a full bar, which leaves a rim of 4 on each side.
    backRect->sizeDelta = {bar->fullWidth + 8, 30};
    back->addComponent<Image>()->color = {0.15f, 0.17f, 0.25f, 1.0f};

    GameObject* fill = scene.createObject("BarFill", root);
    auto* fillRect = fill->addComponent<RectTransform>();
    fillRect->anchorMin = fillRect->anchorMax = {0.5f, 0.5f};
    // The pivot is on the left edge and the position is half the full width left of the centre
    // (-300 for 600), so changing the width alone makes the bar grow to the right.
    fillRect->pivot = {0.0f, 0.5f};
    fillRect->sizeDelta = {1, 22};
    fillRect->setAnchoredPosition({-bar->fullWidth * 0.5f, 0});
    fill->addComponent<Image>()->color = {0.95f, 0.55f, 0.12f, 1.0f};
    bar->fill = fillRect;

    GameObject* caption = scene.createObject("Caption", root);
    auto* captionRect = caption->addComponent<RectTransform>();
    captionRect->sizeDelta = {800, 40};
    captionRect->setAnchoredPosition({0, -46});
    auto* captionText = caption->addComponent<Text>();
    captionText->fontSize = 22;
    captionText->alignment = TextAnchor::MiddleCenter;
    bar->caption = captionText;
    return canvasObject;
}

}  // namespace orbiclast
