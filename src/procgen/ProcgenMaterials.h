#pragma once

#include <string>

#include "platform/Material.h"

namespace orbiclast {

// Materials of the procedural scenes, loaded by resource name. Each load gives a fresh
// material; an unknown name gives null.
//   "Lumikit_WaterOceanGrass2"  shader "Procgen/WaterOceanGrass" (program "terrain"): deep
//                               ocean below "WaterLevel", shallow water below "GrassLevel",
//                               grass above, by the distance of the surface from the centre
class ProcgenMaterials {
public:
    static constexpr const char* kWaterOceanGrass = "Lumikit_WaterOceanGrass2";
    static constexpr const char* kWaterOceanGrassShader = "Procgen/WaterOceanGrass";
    static constexpr float kWaterLevel = 0.994f;
    static constexpr float kGrassLevel = 0.998f;

    static MaterialRef load(const std::string& name);
};

}  // namespace orbiclast
