#include "platform/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/GameObject.h"

namespace orbiclast {
namespace {

glm::vec3 safeDivide(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 r;
    for (int i = 0; i < 3; ++i) r[i] = std::abs(b[i]) > 1e-12f ? a[i] / b[i] : 0.0f;
    return r;
}

float wrapDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace

glm::quat Transform::fromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 Transform::toEuler(const glm::quat& q) {
    // Rotation matrix R = Ry * Rx * Rz; glm indexes m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float m12 = m[2][1];
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all in y.
        z = 0.0f;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)),
            wrapDegrees(glm::degrees(z))};
}

glm::quat Transform::lookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
    const float len = glm::length(forwardIn);
    if (len < 1e-9f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forwardIn / len;
    glm::vec3 r = glm::cross(upIn, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Up is parallel to forward: any right vector perpendicular to forward will do.
        r = glm::cross(std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

void Transform::setLocalPosition(const glm::vec3& p) {
    if (p != localPosition_) owner_.layoutChanged();
    localPosition_ = p;
    owner_.transformChanged();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    owner_.transformChanged();
}
glm::vec3 Transform::localEulerAngles() const {
    return toEuler(localRotation_);
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = fromEuler(degrees);
    owner_.transformChanged();
}
void Transform::setLocalScale(const glm::vec3& s) {
    if (s != localScale_) owner_.layoutChanged();
    localScale_ = s;
    owner_.transformChanged();
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void Transform::setPosition(const glm::vec3& p) {
    const glm::vec3 local =
        parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p;
    if (local != localPosition_) owner_.layoutChanged();
    localPosition_ = local;
    owner_.transformChanged();
}

glm::quat Transform::rotation() const {
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::setRotation(const glm::quat& q) {
    if (!parent_) {
        setLocalRotation(q);
        return;
    }
    setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

glm::vec3 Transform::eulerAngles() const {
    return toEuler(rotation());
}
void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(fromEuler(degrees));
}

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 d = target - position();
    if (glm::dot(d, d) < 1e-18f) return;
    setRotation(lookRotation(d, worldUp));
}

void Transform::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat q = fromEuler(eulerDegrees);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotate(const glm::vec3& axis, float degrees, Space space) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::translate(const glm::vec3& delta, Space space) {
    if (space == Space::Self) {
        setPosition(position() + transformDirection(delta));
    } else {
        setPosition(position() + delta);
    }
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::transformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::transformVector(const glm::vec3& v) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

bool Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return true;
    if (newParent && newParent->isChildOf(*this)) return false;
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    owner_.layoutChanged();
    if (parent_) parent_->owner_.layoutChanged();
    if (newParent) newParent->owner_.layoutChanged();
    detachFromParent();
    parent_ = newParent;
    if (newParent) {
        slot_ = static_cast<uint32_t>(newParent->children_.size());
        newParent->children_.push_back(this);
    }
    owner_.parentChanged();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        setLocalScale(newParent ? safeDivide(worldScale, newParent->lossyScale()) : worldScale);
    }
    return true;
}

void Transform::detachFromParent() {
    if (!parent_) return;
    Transform& p = *parent_;
    parent_ = nullptr;
    if (slot_ + 1 == p.children_.size()) {
        p.children_.pop_back();
    } else {
        // Left as a gap: a parent losing many of many children pays once, not once per sibling.
        p.holes_.push_back(slot_);
    }
    // Gaps never outnumber children, so an unread list stays in proportion to what it holds.
    if (p.holes_.size() * 2 > p.children_.size()) p.closeGaps();
}

void Transform::closeGaps() const {
    if (holes_.empty()) return;
    std::sort(holes_.begin(), holes_.end());
    size_t hole = 0;
    size_t kept = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (hole < holes_.size() && holes_[hole] == i) {
            ++hole;  // a stale entry: its object may be gone, so it is not looked at
            continue;
        }
        children_[kept] = children_[i];
        children_[kept]->slot_ = static_cast<uint32_t>(kept);
        ++kept;
    }
    children_.resize(kept);
    holes_.clear();
}

const std::vector<Transform*>& Transform::children() const {
    closeGaps();
    return children_;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children()[static_cast<size_t>(index)];
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    parent_->closeGaps();
    return static_cast<int>(slot_);
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    parent_->closeGaps();
    parent_->owner_.layoutChanged();
    auto& s = parent_->children_;
    const int last = static_cast<int>(s.size()) - 1;
    const int from = static_cast<int>(slot_);
    const int to = std::clamp(index, 0, last);
    if (to < from) {
        std::rotate(s.begin() + to, s.begin() + from, s.begin() + from + 1);
    } else {
        std::rotate(s.begin() + from, s.begin() + from + 1, s.begin() + to + 1);
    }
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
        s[static_cast<size_t>(i)]->slot_ = static_cast<uint32_t>(i);
    }
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        at->closeGaps();
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : at->children_) {
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

}  // namespace orbiclast
