#include "platform/ui/RectTransform.h"

#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Transform.h"
#include "platform/ui/Canvas.h"

namespace orbiclast {
namespace {

UiRect parentRectOf(const GameObject& object) {
    const Transform* parent = object.transform().parent();
    if (!parent) {
        const glm::vec2 s(static_cast<float>(Screen::width()),
                          static_cast<float>(Screen::height()));
        return UiRect{-s * 0.5f, s * 0.5f};
    }
    return RectTransform::localRectOf(parent->gameObject());
}

UiRect boxInParent(const UiRect& parent, const glm::vec2& anchorMin, const glm::vec2& anchorMax,
                   const glm::vec2& sizeDelta, const glm::vec2& pivot) {
    const glm::vec2 size = (anchorMax - anchorMin) * parent.size() + sizeDelta;
    return UiRect{-pivot * size, (glm::vec2(1.0f) - pivot) * size};
}

}  // namespace

UiRect RectTransform::localRectOf(const GameObject& object) {
    if (const auto* canvas = object.getComponent<Canvas>()) {
        // A canvas nested under another canvas is laid out like any other box.
        bool nested = false;
        for (const Transform* p = object.transform().parent(); p && !nested; p = p->parent()) {
            nested = p->gameObject().getComponent<Canvas>() != nullptr;
        }
        if (!nested) {
            const glm::vec2 s = canvas->size();
            return UiRect{-s * 0.5f, s * 0.5f};
        }
    }
    if (const auto* rt = object.getComponent<RectTransform>()) return rt->rect();
    return boxInParent(parentRectOf(object), {0, 0}, {1, 1}, {0, 0}, {0.5f, 0.5f});
}

UiRect RectTransform::rect() const {
    return boxInParent(parentRectOf(gameObject()), anchorMin, anchorMax, sizeDelta, pivot);
}

glm::vec2 RectTransform::size() const {
    return rect().size();
}

void RectTransform::setSize(const glm::vec2& size) {
    sizeDelta = size - (anchorMax - anchorMin) * parentRectOf(gameObject()).size();
}

void RectTransform::stretch(float inset) {
    pull();
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = glm::vec2(-2.0f * inset);
    pivot = {0.5f, 0.5f};
    anchored_ = {0.0f, 0.0f};
    push();
}

glm::vec2 RectTransform::anchorReference() const {
    const UiRect parent = parentRectOf(gameObject());
    const glm::vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
    return parent.min + parent.size() * a;
}

void RectTransform::pull() const {
    const glm::vec3 lp = transform().localPosition();
    if (lp == synced_) return;
    anchored_ = glm::vec2(lp) - anchorReference();
    synced_ = lp;
}

void RectTransform::push() {
    const glm::vec2 p = anchorReference() + anchored_;
    const float z = transform().localPosition().z;
    synced_ = glm::vec3(p, z);
    transform().setLocalPosition(synced_);
}

glm::vec2 RectTransform::anchoredPosition() const {
    pull();
    return anchored_;
}

void RectTransform::setAnchoredPosition(const glm::vec2& position) {
    pull();
    anchored_ = position;
    push();
}

void RectTransform::syncLayout() {
    pull();
    push();
}

}  // namespace orbiclast
