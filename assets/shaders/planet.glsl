// The planet surface.
//   Planet_texture  equirectangular albedo (u = longitude, v = latitude); with NIGHT_LIGHTS its
//                   alpha is Earth's city light
//   Tiling          xy scale and zw offset of the texture coordinates
//   ContinentShape  turns the texture east by this many degrees (0 for the game's planets)
//   _DamageTex      damage markers drawn from the marker plane, premultiplied alpha; sampled
//                   at the marker-plane point of the fragment's texture coordinate:
//                   plane = uv * _MarkerMap.xy + _MarkerMap.zw, then placed in the texture by
//                   _MarkerRect = (min x, min y, max x, max y) of the plane the texture covers
//   vertex colour   green marks exposed core, drawn as glowing _CoreColor; red (or white, for
//                   a mesh without colours) is surface
//   _SurfaceRadius  radius (mesh units) of the undeformed sphere, 0 when the mesh is no such
//                   sphere. Ground pushed below it is crater: scorched rock near the top, rock
//                   glowing hotter with depth, lit with the sphere's own normal at the rim so a
//                   fresh strike does not flash the untouched ground around it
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
//                   thins out towards the limb from the facing cosine _CloudShape.w on
//   CLOUD_BANDS     bends the cover into zonal bands: _CloudShape.y of banding, _CloudShape.z
//                   bands per radian of latitude
//   GROUND_ONLY     untouched ground: no damage markers, craters or exposed core. The
//                   triangles where nothing happened are drawn with it, those where something
//                   did without it; both give untouched ground the same colour and meet
//                   without cracks (invariant positions)
// Everything is computed without branches: a software rasterizer runs both sides of a branch
// and pays for the masks on top.

#ifdef VERTEX
invariant gl_Position;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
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
out vec3 v_normal;
out vec3 v_sphereNormal;
out float v_core;  // green over red, clamped per pixel: the difference interpolates linearly
out float v_pulse;
#endif
out vec2 v_uv;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
#ifdef GROUND_ONLY
    v_world = world.xyz;
#else
    v_local = a_position;
    // The molten core's slow throb, varying over the surface; smooth enough to interpolate.
    v_pulse = 0.85 + 0.15 * sin(u_time * 2.5 + dot(world.xyz, vec3(7.0, 5.0, 3.0)));
    v_normal = u_normalMatrix * a_normal;
    float r = length(a_position);
    bool sphere = _SurfaceRadius > 0.0 && r > 1e-6;
    v_sphereNormal = u_normalMatrix * (sphere ? a_position / r : a_normal);
    v_core = a_color.g - a_color.r;
#endif
    v_uv = a_uv;
    gl_Position = u_proj * u_view * world;
}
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
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;

uniform mat4 u_model;
#ifdef GROUND_ONLY
// Untouched ground is the undeformed sphere about the object's origin, scaled evenly.
in vec3 v_world;
#else
in vec3 v_local;
in vec3 v_normal;
in vec3 v_sphereNormal;
in float v_core;
in float v_pulse;
#endif
in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

// Cheap lumpy variation in [0, 1] for rock: two octaves of value noise on the mesh position.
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
float rockNoise(vec3 p) {
    return valueNoise(p * 60.0) * 0.65 + valueNoise(p * 150.0) * 0.35;
}

// Glow of rock at a depth below the surface (share of the radius): dull red a little down,
// orange deeper; the exposed core itself is brighter still.
vec3 heatColor(float depth) {
    vec3 c = mix(vec3(0.45, 0.05, 0.02), vec3(0.95, 0.32, 0.05), smoothstep(0.03, 0.2, depth));
    return mix(c, vec3(1.0, 0.55, 0.16), smoothstep(0.2, 0.6, depth));
}

void main() {
    vec2 uv = v_uv * Tiling.xy + Tiling.zw;
    uv.x += ContinentShape / 360.0;
    vec4 surface = texture(Planet_texture, uv);
    vec3 albedo = surface.rgb;

#ifdef GROUND_ONLY
    const vec4 damage = vec4(0.0);
    const float depth = 0.0;
    const float crater = 0.0;
    const float grain = 0.5;
    const float heat = 0.0;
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

    // Depth below the undeformed sphere as a share of its radius, per fragment, so a wall that
    // runs past the centre is deepest there. Flat faces of the untouched sphere sag below it by
    // at most ~0.0015 of the radius (the low mesh's cells), which stays under the threshold.
    float depth = _SurfaceRadius > 0.0 ? max(1.0 - length(v_local) / _SurfaceRadius, 0.0) : 0.0;
    // 0 on the ground, 1 a little way down the wall.
    float crater = smoothstep(0.003, 0.03, depth);
    float grain = rockNoise(v_local);
    // Scorched rock replaces the ground's texture on the walls and floor.
    vec3 rock = mix(vec3(0.15, 0.12, 0.1), vec3(0.3, 0.24, 0.19), grain);
    rock = mix(rock, albedo * 0.3, 0.25);
    albedo = mix(albedo, rock, crater);
    // Deeper rock glows; glowing veins start shallower than the rock between them.
    float heat = crater * smoothstep(0.02, 0.25, depth + (grain - 0.5) * 0.06);
    albedo = albedo * (1.0 - damage.a) + damage.rgb;

    // At the rim the sphere's normal; inside the crater more and more the mesh's own, so walls
    // show their relief while the ground around a fresh strike keeps its light.
    vec3 sphereN = normalize(v_sphereNormal);
    vec3 n = normalize(mix(sphereN, normalize(v_normal), crater * 0.8));
#endif
    vec3 v = normalize(u_cameraPos - world);
    float facing = dot(n, u_lightDir);
    float diffuse = max(facing, 0.0);
    vec3 color = albedo * (u_ambient + u_lightColor * diffuse);

#ifdef WATER_SHINE
    float water = clamp((albedo.b - max(albedo.r, albedo.g)) * 5.0, 0.0, 1.0) * (1.0 - damage.a) *
                  (1.0 - crater);
    // (n.h)^64 by squaring: a software rasterizer's pow is a long polynomial.
    float highlight = max(dot(n, normalize(u_lightDir + v)), 0.0) * step(0.0, facing);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    color += u_lightColor * (highlight * water * 0.7);
#endif

    // A soft shoulder instead of clipping: bright ice worlds keep their relief in full sun.
    vec3 over = max(color - 0.72, 0.0);
    color = min(color, 0.72) + over / (1.0 + over * 3.6);
    // Glowing rock is light of its own, not lit ground: added after the shoulder.
    color = min(color + heatColor(depth) * heat * (0.75 + 0.5 * grain), vec3(1.0));

    // Green without red is core; white (a mesh without colours) and red are surface.
#ifdef GROUND_ONLY
    const float core = 0.0;
#else
    float core = clamp(v_core, 0.0, 1.0);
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
    cloud *= 1.0 - 0.85 * crater;
    float cloudSun = max(dot(sphereN, u_lightDir), 0.0);
    vec3 cloudLit = _CloudColor.rgb * (u_ambient + u_lightColor * cloudSun);
    color = mix(color, cloudLit, cloud);
#endif
    fragColor = vec4(color, 1.0);
}
#endif
