#pragma once

namespace orbiclast {

// Gives the engine what only the game knows: the name of the marker layer ("deformation") and
// the game's shaders, each with its program (assets/shaders/<program>.glsl), render state and
// defaults:
//   "Planet"      program "planet": Planet_texture, is_earth, ContinentShape, Tiling, the
//                 damage texture _DamageTex with the marker-plane mapping _MarkerMap /
//                 _MarkerRect, the exposed core's _CoreColor (see assets/shaders/planet.glsl)
//   "Ring"        program "ring", lit, alpha blended, both faces
//   "Atmosphere"  program "atmosphere", additive rim glow scaled by Vector1_A4FFD37B
//   "Clouds"      program "clouds", lit, alpha blended: the cloud shell's cover (_MainTex alpha)
//                 shaped by _CloudShape (see assets/shaders/clouds.glsl)
// Runs once however often it is called; anything that makes game materials calls it first.
void registerGameShadersAndLayers();

}  // namespace orbiclast
