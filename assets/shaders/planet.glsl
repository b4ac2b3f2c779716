// The planet surface.
//   Planet_texture  equirectangular albedo (u = longitude, v = latitude)
//   Tiling          xy scale and zw offset of the texture coordinates
//   ContinentShape  turns the texture east by this many degrees (0 for the game's planets)
//   is_earth        1 adds the sun's highlight on water (blue-dominant texels)
//   _DamageTex      damage markers drawn from the marker plane, premultiplied alpha; sampled
//                   at the marker-plane point of the fragment's texture coordinate:
//                   plane = uv * _MarkerMap.xy + _MarkerMap.zw, then placed in the texture by
//                   _MarkerRect = (min x, min y, max x, max y) of the plane the texture covers
//   _NightLights    1 lights Earth's night side with _NightTex (red: city light), dimmed per
//                   country by _CountryDim (red: the share of light left, one texel per record
//                   plus one for sea) at the record index in _CountryIdTex (red low byte, green
//                   high byte); lights go out under damage and exposed core
//   vertex colour   green marks exposed core, drawn as glowing _CoreColor; red (or white, for
//                   a mesh without colours) is surface
//   _SurfaceRadius  radius (mesh units) of the undeformed sphere, 0 when the mesh is no such
//                   sphere. Ground pushed below it is crater: scorched rock near the top, rock
//                   glowing hotter with depth, lit with the sphere's own normal at the rim so a
//                   fresh strike does not flash the untouched ground around it

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;
uniform float _SurfaceRadius;

out vec3 v_world;
out vec3 v_normal;
out vec3 v_sphereNormal;
out vec3 v_local;
out vec2 v_uv;
out vec4 v_color;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    float r = length(a_position);
    bool sphere = _SurfaceRadius > 0.0 && r > 1e-6;
    v_sphereNormal = u_normalMatrix * (sphere ? a_position / r : a_normal);
    v_local = a_position;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_proj * u_view * world;
}
#endif

#ifdef FRAGMENT
uniform sampler2D Planet_texture;
uniform sampler2D _DamageTex;
uniform int is_earth;
uniform float ContinentShape;
uniform vec4 Tiling;
uniform vec4 _MarkerMap;
uniform vec4 _MarkerRect;
uniform vec4 _CoreColor;
uniform float _SurfaceRadius;
uniform int _NightLights;
uniform sampler2D _NightTex;
uniform sampler2D _CountryIdTex;
uniform sampler2D _CountryDim;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform float u_time;

in vec3 v_world;
in vec3 v_normal;
in vec3 v_sphereNormal;
in vec3 v_local;
in vec2 v_uv;
in vec4 v_color;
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
    vec3 albedo = texture(Planet_texture, uv).rgb;

    vec2 plane = v_uv * _MarkerMap.xy + _MarkerMap.zw;
    vec2 damageUv = (plane - _MarkerRect.xy) / (_MarkerRect.zw - _MarkerRect.xy);
    vec4 damage = vec4(0.0);
    if (all(greaterThanEqual(damageUv, vec2(0.0))) && all(lessThanEqual(damageUv, vec2(1.0)))) {
        damage = texture(_DamageTex, damageUv);
    }

    // Depth below the undeformed sphere as a share of its radius, per fragment, so a wall that
    // runs past the centre is deepest there. Flat faces of the untouched sphere sag below it by
    // at most ~0.0015 of the radius (the low mesh's cells), which stays under the threshold.
    float depth = 0.0;
    if (_SurfaceRadius > 0.0) depth = max(1.0 - length(v_local) / _SurfaceRadius, 0.0);
    // 0 on the ground, 1 a little way down the wall.
    float crater = smoothstep(0.003, 0.03, depth);
    float heat = 0.0;
    float grain = 0.5;
    if (crater > 0.0) {
        grain = rockNoise(v_local);
        // Scorched rock replaces the ground's texture on the walls and floor.
        vec3 rock = mix(vec3(0.15, 0.12, 0.1), vec3(0.3, 0.24, 0.19), grain);
        rock = mix(rock, albedo * 0.3, 0.25);
        albedo = mix(albedo, rock, crater);
        // Deeper rock glows; glowing veins start shallower than the rock between them.
        heat = smoothstep(0.02, 0.25, depth + (grain - 0.5) * 0.06);
    }
    albedo = albedo * (1.0 - damage.a) + damage.rgb;

    // At the rim the sphere's normal; inside the crater more and more the mesh's own, so walls
    // show their relief while the ground around a fresh strike keeps its light.
    vec3 n = normalize(mix(normalize(v_sphereNormal), normalize(v_normal), crater * 0.8));
    vec3 v = normalize(u_cameraPos - v_world);
    float diffuse = max(dot(n, u_lightDir), 0.0);
    vec3 color = albedo * (u_ambient + u_lightColor * diffuse);

    if (is_earth == 1) {
        float water = clamp((albedo.b - max(albedo.r, albedo.g)) * 5.0, 0.0, 1.0) * (1.0 - damage.a) *
                      (1.0 - crater);
        vec3 h = normalize(u_lightDir + v);
        float highlight = pow(max(dot(n, h), 0.0), 60.0) * step(0.0, diffuse);
        color += u_lightColor * highlight * water * 0.7;
    }

    // A soft shoulder instead of clipping: bright ice worlds keep their relief in full sun.
    vec3 over = max(color - 0.72, 0.0);
    color = min(color, 0.72) + over / (1.0 + over * 3.6);
    // Glowing rock is light of its own, not lit ground: added after the shoulder.
    color = min(color + heatColor(depth) * heat * (0.75 + 0.5 * grain), vec3(1.0));

    // Green without red is core; white (a mesh without colours) and red are surface.
    float core = clamp(v_color.g - v_color.r, 0.0, 1.0);

    if (_NightLights == 1) {
        float night = smoothstep(0.08, -0.18, dot(n, u_lightDir));
        vec2 id = texture(_CountryIdTex, uv).rg * 255.0 + 0.5;
        int record = int(id.x) + 256 * int(id.y);
        int dims = textureSize(_CountryDim, 0).x;
        float left = record < dims ? texelFetch(_CountryDim, ivec2(record, 0), 0).r : 1.0;
        float city = texture(_NightTex, uv).r * left * (1.0 - damage.a) * (1.0 - core) *
                     (1.0 - crater);
        color += vec3(1.0, 0.78, 0.45) * city * night * 2.4;
    }
    // Exposed core: molten, brightest where most of the surrounding vertices reached it.
    float pulse = 0.85 + 0.15 * sin(u_time * 2.5 + dot(v_world, vec3(7.0, 5.0, 3.0)));
    vec3 molten = mix(_CoreColor.rgb, vec3(1.0, 0.9, 0.62), 0.2 + 0.3 * core * core);
    color = mix(color, min(molten * (1.2 * pulse), vec3(1.0)), core);
    fragColor = vec4(color, 1.0);
}
#endif
