#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/Renderer.h"

namespace orbiclast {

// A polyline drawn as a camera-facing ribbon. Width and colour run linearly from the first
// point to the last. With `useWorldSpace` the positions are world points; otherwise they are
// local to the object and follow its transform. Draws with "Sprites/Default" unless given a
// material; the vertex colours carry the line colour.
class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing keeps the old points and repeats the last one (or the origin); shrinking drops
    // the tail.
    void setPositionCount(int count);
    void setPosition(int index, const glm::vec3& position);  // out of range: ignored
    glm::vec3 getPosition(int index) const;                  // out of range: origin
    void setPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    const std::vector<glm::vec3>& positions() const { return positions_; }
    void setWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    void setColors(const glm::vec4& start, const glm::vec4& end) {
        startColor = start;
        endColor = end;
    }

    // The points in world space.
    std::vector<glm::vec3> worldPositions() const;
    Bounds worldBounds() const override;

    // Triangle list (positions, colours, texture coordinates) of the ribbon as seen from
    // `eye` (perspective) or along `viewDirection` when `orthographic`. Exposed for the renderer
    // and for tests; empty with fewer than two points.
    struct Geometry {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec4> colors;
        std::vector<glm::vec2> uv;
    };
    Geometry buildGeometry(const glm::vec3& eye, const glm::vec3& viewDirection,
                           bool orthographic) const;

protected:
    MaterialRef defaultMaterial() const override;

private:
    std::vector<glm::vec3> positions_;
};

}  // namespace orbiclast
