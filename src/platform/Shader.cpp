#include "platform/Shader.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/Log.h"

namespace orbiclast {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ShaderRef> shaders;
    std::set<std::string> reportedMissing;
};

ShaderRef make(const char* name, const char* program, RenderState state) {
    auto s = std::make_shared<Shader>(name, program, state);
    s->defaults().setVector("_Color", glm::vec4(1.0f));
    return s;
}

void addBuiltIns(std::map<std::string, ShaderRef>& out) {
    const RenderState opaque{};
    const RenderState alpha{BlendMode::Alpha, false, true, CullMode::Back,
                            RenderQueue::kTransparent};
    RenderState alphaBothFaces = alpha;
    alphaBothFaces.cull = CullMode::Off;
    RenderState additiveBothFaces = alphaBothFaces;
    additiveBothFaces.blend = BlendMode::Additive;

    for (auto& s :
         {make("Unlit/Texture", "unlit", opaque), make("Unlit/Transparent", "unlit", alpha),
          make("Sprites/Default", "unlit", alphaBothFaces),
          make("Particles/Alpha Blended", "unlit", alphaBothFaces),
          make("Particles/Additive", "unlit", additiveBothFaces)}) {
        out[s->name()] = s;
    }

    for (auto& s :
         {make("Standard", "standard", opaque), make("Standard/Transparent", "standard", alpha)}) {
        s->defaults().setFloat("_Glossiness", 0.2f);
        s->defaults().setVector("_EmissionColor", glm::vec4(0.0f));
        out[s->name()] = s;
    }

    RenderState sky{BlendMode::Opaque, false, false, CullMode::Off, RenderQueue::kBackground};
    auto stars = make("Skybox/Stars", "stars", sky);
    stars->defaults().setFloat("_Density", 1.0f);
    stars->defaults().setVector("_Color", glm::vec4(0.0f, 0.0f, 0.01f, 1.0f));
    out[stars->name()] = stars;

    RenderState ui{BlendMode::Alpha, false, false, CullMode::Off, RenderQueue::kOverlay};
    out["UI/Default"] = make("UI/Default", "ui", ui);
}

Registry& registry() {
    static Registry r;
    static const bool filled = (addBuiltIns(r.shaders), true);
    (void)filled;
    return r;
}

}  // namespace

Shader::Shader(std::string name, std::string program, RenderState state)
    : name_(std::move(name)), program_(std::move(program)), state_(state) {}

ShaderRef Shader::find(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.shaders.find(name); it != r.shaders.end()) return it->second;
    if (r.reportedMissing.insert(name).second) {
        Log::warning("Unknown shader \"" + name + "\"; drawing with \"Standard\" instead");
    }
    return r.shaders.at("Standard");
}

bool Shader::exists(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.shaders.count(name) != 0;
}

void Shader::registerShader(ShaderRef shader) {
    if (!shader) return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.shaders[shader->name()] = std::move(shader);
}

std::vector<std::string> Shader::names() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const auto& [name, s] : r.shaders) out.push_back(name);
    return out;
}

MaterialProperties& Shader::globals() {
    static MaterialProperties g;
    return g;
}

}  // namespace orbiclast
