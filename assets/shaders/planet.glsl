// The planet surface.
//   Planet_texture  equirectangular albedo (u = longitude, v = latitude); with NIGHT_LIGHTS its
//                   alpha is Earth's city light
//   Tiling          xy scale and zw offset of the texture coordinates
//   ContinentShape  turns the texture east by this many degrees (0 for the game's planets)
//   _DamageTex      damage markers drawn from the marker plane, premultiplied alpha (frost,
//                   the one pale kind, read a little aside by position, so its edge frays); sampled
//                   at the marker-plane point of the fragment's texture coordinate:
//                   plane = uv * _MarkerMap.xy + _MarkerMap.zw, then placed in the texture by
//                   _MarkerRect = (min x, min y, max x, max y) of the plane the texture covers
//   vertex colour   green marks exposed core, drawn as glowing _CoreColor; red (or white, for
//                   a mesh without colours) is surface
//   tangent slot    the crater near the vertex (DamagedGround): xyz its original offset from
//                   the impact in crater radii (rim at 1), w the crater's depth as a share of
//                   the radius (0: none). Pits are shaded by that distance, so they read round
//                   whatever triangles the strike moved: a round mouth in one even shadow
//                   inside the rim (the opening's outline lies within it, so no mesh corner
//                   shows from any side), rock glowing hotter towards a deep floor, a raised
//                   lip of pale rock and ejecta beyond it, all fading out softly; untouched
//                   ground keeps the sphere's own normal, so a fresh strike does not flash it
//   _SurfaceRadius  radius (mesh units) of the undeformed sphere, 0 when the mesh is no such
//                   sphere (then no craters). Ground pushed below it is shadowed with depth
//                   and lit by the glow from below
// Keywords (features a planet lacks cost nothing):
//   WATER_SHINE     the sun's highlight on water (blue-dominant texels)
//   NIGHT_LIGHTS    lights Earth's night side, dimmed per country by _CountryDim (red: the share
//                   of light left, one texel per record plus one for sea) at the record index in
//                   _CountryIdTex (red low byte, green high byte); lights go out under damage and
//                   exposed core
//   CLOUDS          the cloud layer, drawn in this pass rather than as a second shell over the
//                   globe: cover from _CloudTex (a one-channel map, read as red) at the texture
//                   coordinate turned east by _CloudTurn (share of a turn), a uniform veil of
//                   _CloudShape.x under it,
//                   tinted by _CloudColor whose alpha scales the layer (0: hidden); the layer
//                   thins out towards the limb from the facing cosine _CloudShape.w on; the
//                   same air lights the limb (a rim glow, brighter on the day side)
//   CLOUD_BANDS     bends the cover into zonal bands: _CloudShape.y of banding, _CloudShape.z
//                   bands per radian of latitude
//   RING_SHADOW     the ring's shadow on the globe: the ray from the point towards the sun
//                   crosses the ring's plane (axis _RingAxis.xyz in the mesh's own space,
//                   through its origin) at some radius; between _RingSpan.x and _RingSpan.y
//                   (mesh units) the ring holds back its coverage there, read from _RingTex's
//                   alpha at u = the share of the way across (two layers, as the ring blends)
//   FROST           frost marks lie somewhere (DamagedGround): their rime frays, thins in
//                   patches and glints
//   GROUND_ONLY     untouched ground: no damage markers, craters or exposed core. The
//                   triangles where nothing happened are drawn with it, those where something
//                   did without it; both give untouched ground the same colour and meet
//                   without cracks (invariant positions)
//   SPHERE_IMPOSTOR (with GROUND_ONLY) the untouched sphere ray-cast per pixel on a polygon
//                   about its outline, given in world space (u_sphere: world centre, radius):
//                   the mesh's mapping, turned by _SphereYaw degrees about its axis, gives the
//                   texture coordinate
// Everything is computed without branches: a software rasterizer runs both sides of a branch
// and pays for the masks on top.

#ifdef RING_SHADOW
uniform vec4 _RingAxis;
uniform vec4 _RingSpan;
// Where the way from the point to the sun crosses the ring's plane: x the share of the way
// across the ring (0 inner edge, 1 outer), y how far ahead (negative: behind the point).
vec2 ringCrossing(vec3 world, mat4 model, vec3 lightDir) {
    vec3 centre = model[3].xyz;
    // The axis's length cancels out of the ratio.
    vec3 axis = mat3(model) * _RingAxis.xyz;
    float rise = dot(lightDir, axis);
    // Sun in the ring's plane: no crossing in front of the point.
    rise = abs(rise) < 1e-6 ? 1e-6 : rise;
    float toward = dot(centre - world, axis) / rise;
    vec3 crossing = world + lightDir * max(toward, 0.0) - centre;
    float across = (length(crossing) / length(model[0].xyz) - _RingSpan.x) /
                   (_RingSpan.y - _RingSpan.x);
    return vec2(across, toward);
}
#endif

#ifdef VERTEX
invariant gl_Position;
#ifdef SPHERE_IMPOSTOR
layout(location = 0) in vec3 a_position;
uniform mat4 u_view;
uniform mat4 u_proj;
#ifdef SPHERE_FOOTPRINT
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform vec4 u_sphere;
#endif
out vec3 v_outline;

void main() {
#ifdef SPHERE_FOOTPRINT
    // The triangle where it lay on the sphere: a strike moves the ground in and out.
    vec3 away = mat3(u_model) * (length(a_position) > 1e-6 ? a_position : a_normal);
    v_outline = u_sphere.xyz + normalize(away) * u_sphere.w;
#else
    v_outline = a_position;
#endif
    gl_Position = u_proj * u_view * vec4(v_outline, 1.0);
}
#else
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_tangent;
layout(location = 4) in vec4 a_color;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;
uniform float _SurfaceRadius;
uniform float u_time;

// Few varyings: a software rasterizer sets up and interpolates each one per triangle and
// pixel. Untouched ground needs only the world position and texture coordinate; damage reads
// the mesh position and gets the world position from it (an affine map commutes with the
// interpolation).
#ifdef GROUND_ONLY
out vec3 v_world;
#else
out vec3 v_local;
out vec3 v_sphereNormal;
out float v_core;  // green over red, clamped per pixel: the difference interpolates linearly
out float v_pulse;
out vec4 v_crater;
#endif
out vec2 v_uv;
#ifdef RING_SHADOW
uniform vec3 u_lightDir;
// Both parts of the ring's crossing vary smoothly over the globe, so the vertices' values
// interpolate; the ring's bands are read per pixel.
out vec2 v_ringCrossing;
#endif

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
#ifdef RING_SHADOW
    v_ringCrossing = ringCrossing(world.xyz, u_model, u_lightDir);
#endif
#ifdef GROUND_ONLY
    v_world = world.xyz;
#else
    v_local = a_position;
    // The molten core's slow throb, varying over the surface; smooth enough to interpolate.
    v_pulse = 0.85 + 0.15 * sin(u_time * 2.5 + dot(world.xyz, vec3(7.0, 5.0, 3.0)));
    float r = length(a_position);
    bool sphere = _SurfaceRadius > 0.0 && r > 1e-6;
    v_sphereNormal = u_normalMatrix * (sphere ? a_position / r : a_normal);
    v_core = a_color.g - a_color.r;
    v_crater = a_tangent;
#endif
    v_uv = a_uv;
    gl_Position = u_proj * u_view * world;
}
#endif
#endif

#ifdef FRAGMENT
uniform sampler2D Planet_texture;
uniform sampler2D _DamageTex;
uniform float ContinentShape;
uniform vec4 Tiling;
uniform vec4 _MarkerMap;
uniform vec4 _MarkerRect;
uniform vec4 _CoreColor;
uniform float _SurfaceRadius;
#ifdef NIGHT_LIGHTS
uniform sampler2D _CountryIdTex;
uniform sampler2D _CountryDim;
#endif
#ifdef CLOUDS
uniform sampler2D _CloudTex;
uniform vec4 _CloudColor;
uniform vec4 _CloudShape;
uniform float _CloudTurn;
#endif
#ifdef RING_SHADOW
uniform sampler2D _RingTex;
#ifdef SPHERE_IMPOSTOR
vec2 v_ringCrossing;  // found per pixel, with the cast
#else
in vec2 v_ringCrossing;
#endif
#endif
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform float u_time;

uniform mat4 u_model;
#ifdef GROUND_ONLY
// Untouched ground is the undeformed sphere about the object's origin, scaled evenly.
#ifndef SPHERE_IMPOSTOR
in vec3 v_world;
#endif
#else
in vec3 v_local;
in vec3 v_sphereNormal;
in float v_core;
in float v_pulse;
in vec4 v_crater;
#endif
#ifndef SPHERE_IMPOSTOR
in vec2 v_uv;
#endif
layout(location = 0) out vec4 fragColor;

#ifdef SPHERE_IMPOSTOR
in vec3 v_outline;
uniform vec4 u_sphere;
uniform float _SphereYaw;
uniform mat4 u_view;
uniform mat4 u_proj;
// What the mesh's varyings would hold, set by castSphere.
vec3 v_world;
vec2 v_uv;

// The sphere's point under the pixel, its depth and the mesh's texture coordinate there
// (longitude -180 at u 0, the south pole at v 0); a pixel off the sphere is discarded.
void castSphere() {
    vec3 ray = normalize(v_outline - u_cameraPos);
    vec3 from = u_cameraPos - u_sphere.xyz;
    float b = dot(from, ray);
    float h = b * b - dot(from, from) + u_sphere.w * u_sphere.w;
    if (h < 0.0) discard;
    v_world = u_cameraPos + ray * (-b - sqrt(h));
    vec3 d = transpose(mat3(u_model)) * (v_world - u_sphere.xyz);
    float yaw = radians(_SphereYaw);
    vec2 xz = vec2(d.x * cos(yaw) - d.z * sin(yaw), d.x * sin(yaw) + d.z * cos(yaw));
    float u = atan(xz.y, xz.x) / 6.2831853 + 0.5;
    // The seam: where u wraps, a 2x2 block would read the coarsest mip level; there the same
    // coordinate with its wrap on the far side is smooth (the textures repeat in u).
    float across = fract(u + 0.5) - 0.5;
    u = fwidth(u) < 0.5 ? u : across;
    v_uv = vec2(u, asin(clamp(d.y / length(d), -1.0, 1.0)) / 3.14159265 + 0.5);
    vec4 clip = u_proj * u_view * vec4(v_world, 1.0);
    gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
}
#endif

// Cheap lumpy variation in [0, 1] for rock: value noise.
float hash3(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float valueNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash3(i), hash3(i + vec3(1, 0, 0)), f.x),
                   mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), f.x),
                   mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), f.x), f.y),
               f.z);
}

#ifdef RING_SHADOW
// The share of sunlight that reaches the point past the ring, from where its way to the sun
// crosses the ring's plane (v_ringCrossing).
float ringLight(vec2 crossing) {
    float across = crossing.x;
    // The largest level: the band's width on the screen has nothing to do with the shadow's.
    float a = textureLod(_RingTex, vec2(clamp(across, 0.0, 1.0), 0.5), 0.0).a;
    float on = step(0.0, crossing.y) * step(0.0, across) * step(across, 1.0);
    return 1.0 - a * (2.0 - a) * on;
}
#endif

#if defined(FROST) && !defined(GROUND_ONLY)
// How much of a damage texel is frost, the one pale mark (0 to its cover).
float frostOf(vec4 mark) {
    return mark.a * smoothstep(0.5, 0.6, dot(mark.rgb, vec3(0.33)) / max(mark.a, 0.01));
}

// The ice beam's rime at a point of the unit sphere (the mesh's own space, so it stays on the
// ground as the globe turns): the frost marks read a little aside, by position, so the track's
// edge frays, and thinned in patches. x how much rime lies there (0 to 1), y how thick (0 to 1).
vec2 frostRime(vec3 onGlobe, vec2 damageUv) {
    float turn = valueNoise(onGlobe * 30.0) * 6.2831853;
    vec2 aside = vec2(cos(turn), sin(turn)) * 0.5;
    // Within the margin the ground drawn as damage keeps round every mark.
    vec2 reach = 0.024 / max(_MarkerRect.zw - _MarkerRect.xy, vec2(1e-6));
    vec2 uv = damageUv + aside * reach;
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    float cover = frostOf(texture(_DamageTex, uv)) * (inside.x * inside.y);
    float patches = valueNoise(onGlobe * 110.0);
    float lies = smoothstep(0.1, 0.5, cover * (0.6 + 0.8 * patches));
    return vec2(lies, smoothstep(0.45, 0.8, patches));
}

// Crystals catching the light in turn: a few per texel-sized cell of the marker plane, more
// and brighter where the rime lies thick.
float frostGlint(vec2 plane, float cover, float thick) {
    vec2 cell = floor(plane * 700.0);
    float seed = hash3(vec3(cell, 3.7));
    float sparkle = step(0.965 - 0.09 * thick, seed) * (0.5 + 0.5 * sin(u_time * 5.0 + seed * 60.0));
    return cover * sparkle * (0.6 + 0.8 * fract(seed * 31.0));
}
#endif

// The pit's mouth, round by distance from the impact: the ground just round the opening and
// the walls' tops lie alike in the pit's shadow, so the mesh edge where the walls begin is dark
// on both sides (the near edge hides the far wall's top at an angle) and only this soft round
// edge shows, from the front and from the side.
float pitMouth(float r, float grain) {
    return 1.0 - smoothstep(0.98, 1.12, r + (grain - 0.5) * 0.1);
}

// Rock glows well down the shaft only, by real depth as a share of the pit's: the walls' tops,
// which an angled view sees just past the near edge, stay as dark as the mouth.
float shaftGlow(float down, float pit) {
    // A shaft past the planet's middle rises again towards its floor: deep ones glow all along.
    return max(smoothstep(0.6, 0.9, down / max(pit, 1e-3)), smoothstep(0.5, 0.9, pit));
}

// Glow of rock at a depth below the surface (share of the radius): dull red a little down,
// orange deeper; the exposed core itself is brighter still.
vec3 heatColor(float depth) {
    vec3 c = mix(vec3(0.45, 0.05, 0.02), vec3(0.95, 0.32, 0.05), smoothstep(0.03, 0.2, depth));
    return mix(c, vec3(1.0, 0.55, 0.16), smoothstep(0.2, 0.6, depth));
}

#ifdef SPHERE_FOOTPRINT
// Only the depth, just in front of the sphere's own, so that the sphere leaves the pixel alone.
void main() {
    castSphere();
    gl_FragDepth -= 1.0 / 65536.0;
    fragColor = vec4(0.0);
}
#else
void main() {
#ifdef SPHERE_IMPOSTOR
    castSphere();
#ifdef RING_SHADOW
    v_ringCrossing = ringCrossing(v_world, u_model, u_lightDir);
#endif
#endif
    vec2 uv = v_uv * Tiling.xy + Tiling.zw;
    uv.x += ContinentShape / 360.0;
    vec4 surface = texture(Planet_texture, uv);
    vec3 albedo = surface.rgb;

#ifdef GROUND_ONLY
    const vec4 damage = vec4(0.0);
    const float depth = 0.0;
    const float down = 0.0;
    const float crater = 0.0;
    const float grain = 0.5;
    float heat = 0.0;
    const float present = 0.0;
    const float mouth = 0.0;
    const float r = 8.0;
    vec3 world = v_world;
    vec3 sphereN = normalize(world - u_model[3].xyz);
    vec3 n = sphereN;
#else
    vec3 world = (u_model * vec4(v_local, 1.0)).xyz;
    // Outside the part of the marker plane the damage texture covers there is no damage.
    vec2 plane = v_uv * _MarkerMap.xy + _MarkerMap.zw;
    vec2 damageUv = (plane - _MarkerRect.xy) / (_MarkerRect.zw - _MarkerRect.xy);
    vec2 inside = step(vec2(0.0), damageUv) * step(damageUv, vec2(1.0));
    vec4 damage = texture(_DamageTex, damageUv) * (inside.x * inside.y);

    // The crater this fragment lies in or near (the tangent slot, filled by the game): r is its
    // distance from the impact in crater radii (the rim at 1), pit the crater's depth as a
    // share of the radius. Shaded by distance, not by the moved triangles, the pit reads round
    // whatever the mesh under it; a mesh that is no sphere has no craters.
    float r = length(v_crater.xyz);
    float pit = _SurfaceRadius > 0.0 ? v_crater.w : 0.0;
    float present = smoothstep(0.045, 0.07, pit);
    float mouth = 0.0;
    // Rock grain on the ground as it was (walls stretch the mesh position into streaks).
    float grain = valueNoise(v_crater.xyz * 5.0) * 0.6 + valueNoise(v_crater.xyz * 13.0) * 0.4;
    // 1 on the walls and floor, fading out just inside the rim.
    float crater = present * (1.0 - smoothstep(0.78, 1.0, r + (grain - 0.5) * 0.12));
    // The bowl's depth under this point; deep shafts keep steep walls.
    float r2 = min(r * r, 1.0);
    float r8 = r2 * r2 * r2 * r2;
    float depth = pit * (1.0 - mix(r2, r8, smoothstep(0.3, 1.5, pit)));
    // A raised lip of thrown-out rock just outside the rim, and ejecta scattered beyond it.
    float rim = present * exp(-(r - 1.13) * (r - 1.13) * 40.0);
    vec3 dir = mat3(u_model) * v_crater.xyz;
    dir /= max(length(dir), 1e-6);
    float rays = valueNoise(v_crater.xyz / max(r, 1e-3) * 7.0 + vec3(r * 2.5));
    float ejecta = present * smoothstep(0.5, 0.85, rays * 0.6 + grain * 0.5) *
                   (1.0 - smoothstep(1.2, 1.6, r)) * smoothstep(1.05, 1.2, r);

    albedo = albedo * (1.0 - damage.a) + damage.rgb;
#ifdef FROST
    // The frost is laid again as its rime lies: the ground shows where the rime thins, and the
    // frayed edge reaches a little past the marks.
    float frostShare = frostOf(damage) / max(damage.a, 1e-3);
    vec2 rime = frostRime(v_local / max(length(v_local), 1e-6), damageUv);
    albedo = mix(albedo, surface.rgb, frostShare);
    albedo = mix(albedo, mix(vec3(0.6, 0.72, 0.84), vec3(0.86, 0.93, 1.0), rime.y * 0.6), rime.x * 0.85);
    float glint = frostGlint(plane, rime.x, rime.y);
#else
    const float glint = 0.0;
#endif
    vec3 rock = mix(vec3(0.13, 0.1, 0.08), vec3(0.3, 0.24, 0.19), grain);
    rock = mix(rock, surface.rgb * 0.3, 0.2);
    albedo = mix(albedo, rock, crater);
    vec3 dust = mix(vec3(0.42, 0.36, 0.3), vec3(0.62, 0.55, 0.46), grain);
    albedo = mix(albedo, dust, clamp(rim * 0.7 + ejecta * 0.45, 0.0, 1.0));
    // How far down the real pit this point lies: walls and floor deep in a shaft get little of
    // the sun, so its hard-edged walls recede; the glow from below lights them the deeper down.
    float down = _SurfaceRadius > 0.0 ? max(1.0 - length(v_local) / _SurfaceRadius, 0.0) : 0.0;
    mouth = present * pitMouth(r, grain);
    float shade = 1.0 - 0.85 * max(crater * smoothstep(0.0, 0.12, max(down, depth)), mouth);
    // Deeper rock glows, from the middle out, wider the deeper the pit; veins first.
    float glowReach = mix(0.8, 1.6, smoothstep(0.3, 1.7, pit));
    float heat = crater * (1.0 - smoothstep(glowReach * 0.35, glowReach * 0.8, r + (grain - 0.5) * 0.2)) *
                 smoothstep(0.01, 0.12, depth + (grain - 0.5) * 0.03) * shaftGlow(down, pit);

    // The bowl's slope: inside, the ground rises towards the rim (the normal leans in); the
    // lip falls away outside it. The sphere's own normal elsewhere, so untouched ground around a
    // fresh strike keeps its light.
    vec3 sphereN = normalize(v_sphereNormal);
    float slope = crater * r * mix(0.9, 1.6, smoothstep(0.3, 1.5, pit)) -
                  present * 0.8 * smoothstep(1.06, 1.16, r) * (1.0 - smoothstep(1.16, 1.6, r));
    vec3 n = normalize(sphereN - dir * slope);
#endif
    vec3 v = normalize(u_cameraPos - world);
    float facing = dot(n, u_lightDir);
#ifdef RING_SHADOW
    float sunShare = ringLight(v_ringCrossing);
#else
    const float sunShare = 1.0;
#endif
    float diffuse = max(facing, 0.0) * sunShare;
    vec3 color = albedo * (u_ambient + u_lightColor * diffuse);
#ifndef GROUND_ONLY
    // Inside the mouth one even shadow, whichever face (wall or ground) a pixel lies on.
    color = mix(color * shade, rock * u_ambient * 0.5, mouth);
    heat = max(heat, crater * smoothstep(0.25, 1.4, down) * 0.8);
#endif

#ifdef WATER_SHINE
    float water = clamp((albedo.b - max(albedo.r, albedo.g)) * 5.0, 0.0, 1.0) * (1.0 - damage.a) *
                  (1.0 - crater);
    // By squaring: a software rasterizer's pow is a long polynomial.
    // (n.h)^256: a small sharp glint on the sea rather than a wide soft blob.
    float highlight = max(dot(n, normalize(u_lightDir + v)), 0.0) * step(0.0, facing);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    color += u_lightColor * (highlight * water * 1.1);
#endif

    // A soft shoulder instead of clipping: bright ice worlds keep their relief in full sun.
    vec3 over = max(color - 0.72, 0.0);
    color = min(color, 0.72) + over / (1.0 + over * 3.6);
#ifndef GROUND_ONLY
    color += vec3(0.9, 0.95, 1.0) * glint * (0.4 + diffuse);
#endif
    // Glowing rock is light of its own, not lit ground: added after the shoulder.
    color = min(color + heatColor(max(depth, down * 0.8)) * heat * (0.75 + 0.5 * grain), vec3(1.0));

    // Green without red is core; white (a mesh without colours) and red are surface.
#ifdef GROUND_ONLY
    const float core = 0.0;
#else
    // Round, like the pit: the glowing vertices are the struck patch's few.
    float core = clamp(v_core, 0.0, 1.0) * (1.0 - present * smoothstep(0.04, 0.25, r));
#endif

#ifdef NIGHT_LIGHTS
    float night = smoothstep(0.08, -0.18, facing);
    vec2 id = texture(_CountryIdTex, uv).rg * 255.0 + 0.5;
    int record = int(id.x) + 256 * int(id.y);
    int dims = textureSize(_CountryDim, 0).x;
    float left = texelFetch(_CountryDim, ivec2(min(record, dims - 1), 0), 0).r;
    left = record < dims ? left : 1.0;
    float city = surface.a * left * (1.0 - damage.a) * (1.0 - core) * (1.0 - crater);
    color += vec3(1.0, 0.78, 0.45) * city * night * 2.4;
#endif

#ifndef GROUND_ONLY
    // Exposed core: molten, brightest where most of the surrounding vertices reached it.
    vec3 molten = mix(_CoreColor.rgb, vec3(1.0, 0.9, 0.62), 0.2 + 0.3 * core * core);
    color = mix(color, min(molten * (1.2 * v_pulse), vec3(1.0)), core);
#endif

#ifdef CLOUDS
    // The layer lies over everything on the ground, lit as the sphere it wraps.
    float cover = texture(_CloudTex, vec2(v_uv.x + _CloudTurn, v_uv.y)).r;
#ifdef CLOUD_BANDS
    // Bands whose edges the cloud map bends, so they ripple instead of ruling straight lines.
    float latitude = (v_uv.y - 0.5) * 3.14159265;
    float bands = 0.5 + 0.5 * sin((latitude + 0.1 * (cover - 0.35)) * _CloudShape.z);
    cover = mix(cover, bands * (0.55 + 0.45 * cover), clamp(_CloudShape.y, 0.0, 1.0));
#endif
    float cloud = _CloudColor.a * mix(cover, 1.0, clamp(_CloudShape.x, 0.0, 1.0));
    cloud *= smoothstep(_CloudShape.w, _CloudShape.w + 0.12, dot(sphereN, v));
    // Drawn on a pit's walls and floor the layer looked like haze inside the hole; a blast
    // clears the sky over its crater instead.
    cloud *= 1.0 - max(0.85 * present * (1.0 - smoothstep(1.2, 1.6, r)), mouth);
    float cloudSun = max(dot(sphereN, u_lightDir), 0.0) * sunShare;
    vec3 cloudLit = _CloudColor.rgb * (u_ambient + u_lightColor * cloudSun);
    color = mix(color, cloudLit, cloud);
    // A world with weather has air: its limb glows, brightest on the day side, so the disc's
    // edge is soft instead of hard.
    // Not inside a pit, whose deep points face every way.
    float limb = (1.0 - max(dot(sphereN, v), 0.0)) * (1.0 - crater);
    limb *= limb * limb;
    vec3 air = mix(vec3(0.4, 0.62, 1.0), _CloudColor.rgb, 0.35);
    color += air * (limb * _CloudColor.a * (0.15 + 0.85 * smoothstep(-0.2, 0.4, dot(sphereN, u_lightDir))));
#endif
    fragColor = vec4(color, 1.0);
}
#endif
#endif
