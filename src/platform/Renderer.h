#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Mesh.h"

namespace orbiclast {

// Base of everything the renderer draws in the 3D pass (MeshRenderer, LineRenderer,
// ParticleSystem). Holds one material per slot (slot i draws triangle set i).
//
// Material ownership follows one rule: `sharedMaterial()` is whatever was assigned and may be
// shared with other renderers; the first call of `material()` / `materials()` replaces every
// slot by a private copy (`Material::instantiate`) that only this renderer uses, and later
// calls return those copies. Assigning a shared material again drops the private copy.
class Renderer : public Component {
public:
    Renderer() { addRole(kRendererRole); }

    const MaterialRef& sharedMaterial() const;
    void setSharedMaterial(MaterialRef material);
    const std::vector<MaterialRef>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<MaterialRef> materials);

    // This renderer's own instance of slot 0 (made on first use; never null).
    Material* material();
    const std::vector<MaterialRef>& materials();
    void setMaterial(MaterialRef material) { setSharedMaterial(std::move(material)); }
    bool hasMaterialInstance() const { return instanced_; }

    // Draw order among transparent renderers at equal queue, and among opaque ones at equal
    // queue and shader: higher draws later.
    int sortingOrder = 0;

    // A keyword (see Material::enableKeyword) this renderer draws its materials with on top
    // of their own, so renderers sharing one material draw it as different programs; empty for
    // none. A name Material would refuse is refused (false) and changes nothing. A
    // MeshRenderer draws the marked triangles of its mesh (Mesh::markTriangle) without it, in a
    // draw of their own after the rest.
    bool setAddedKeyword(const std::string& name);
    const std::string& addedKeyword() const { return addedKeyword_; }

    // Radius (mesh units) of the sphere about the mesh's origin that the triangles drawn with
    // the added keyword lie on, or 0. A MeshRenderer with an added keyword then draws the
    // sphere itself instead of those triangles, ray-cast per pixel on a few triangles around
    // its outline, with SPHERE_IMPOSTOR defined too, and the marked ones as they are, if its
    // material's program mentions that keyword (see the GL renderer): a software rasterizer
    // shades whole blocks of pixels on every small triangle's edges. Its scale must be even.
    void setSphereImpostor(float radius);
    float sphereImpostor() const { return sphereImpostor_; }

    // True for renderers that draw a MeshFilter's mesh (MeshRenderer); the others build their
    // geometry anew for every frame.
    bool drawsMesh() const { return drawsMesh_; }
    // True for a MeshBatch: copies of its looks at other objects' poses (see MeshBatch).
    bool drawsBatch() const { return drawsBatch_; }

    // World-space box for sorting and culling; the object's position when nothing is known.
    virtual Bounds worldBounds() const;
    // Material for a slot, falling back to the last slot and then to the default material.
    Material& materialForSlot(int slot) const;
    MaterialRef materialRefForSlot(int slot) const;

protected:
    // What a renderer draws with when it was given no material.
    virtual MaterialRef defaultMaterial() const;
    bool drawsMesh_ = false;
    bool drawsBatch_ = false;

private:
    std::vector<MaterialRef> materials_;
    bool instanced_ = false;
    std::string addedKeyword_;
    float sphereImpostor_ = 0.0f;
};

// Transforms a local box by a matrix and returns the world box around its eight corners.
Bounds transformBounds(const Bounds& local, const glm::mat4& localToWorld);

}  // namespace orbiclast
