#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orbiclast {

class GameObject;

// A named factory for an object tree (a projectile, a marker, an effect). `build` fills in the
// fresh root object the scene made for it; `Scene::instantiate` names that root
// "<name>(Clone)" so kind tests by name substring work on instances.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef makeTemplate(std::string name, std::function<void(GameObject&)> build) {
    return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

}  // namespace orbiclast
