// A cloud shell drawn on its own over a globe (the game scene draws its cloud layer in the
// planet's pass instead, see planet.glsl). Its cover comes from the cloud map (one channel, read
// as red), bent into zonal bands by `_CloudShape.y`, with a uniform veil of `_CloudShape.x` under it; `_Color` tints it
// and its alpha scales the whole layer. The shell fades out towards its limb and is gone where
// its edge would stand out past the globe's disc (`_CloudShape.w`, the facing cosine at which
// the shell's rim passes the globe's).
//
// The map is read by direction, not by the mesh's texture coordinates: no seam where longitude
// wraps, no rows wrapped across a pole, and the level of detail follows the angle one pixel spans
// (derivatives of u blow up near a pole and would pick the map's coarsest level there).

#ifdef VERTEX
layout(location = 0) in vec3 a_position;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;

out vec3 v_world;
out vec3 v_normal;
out vec3 v_dir;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_position;  // a sphere's normal is its direction
    v_dir = a_position;
    gl_Position = u_proj * u_view * world;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _CloudShape;  // veil, banding, bands per radian of latitude, limb cosine
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;

in vec3 v_world;
in vec3 v_normal;
in vec3 v_dir;
layout(location = 0) out vec4 fragColor;

const float kPi = 3.14159265;

void main() {
    vec3 d = normalize(v_dir);
    float lat = asin(clamp(d.y, -1.0, 1.0));
    // The shell's mesh runs longitude from +x towards +z, as u from 0 to 1.
    float u = atan(d.z, d.x) / (2.0 * kPi);
    float rows = float(textureSize(_MainTex, 0).y);
    float lod = log2(max(length(fwidth(d)) * rows / kPi, 1e-3));
    // Half a texel of the level read, so filtering never reaches past a pole.
    float edge = 0.5 * exp2(max(lod, 0.0)) / rows;
    float v = clamp(lat / kPi + 0.5, edge, 1.0 - edge);
    float cover = textureLod(_MainTex, vec2(u, v), lod).r;

    // Bands whose edges the cloud map bends, so they ripple instead of ruling straight lines.
    float bent = lat + 0.1 * (cover - 0.35);
    float bands = 0.5 + 0.5 * sin(bent * _CloudShape.z);
    float shape = mix(cover, bands * (0.55 + 0.45 * cover), clamp(_CloudShape.y, 0.0, 1.0));
    float alpha = _Color.a * mix(shape, 1.0, clamp(_CloudShape.x, 0.0, 1.0));

    vec3 n = normalize(v_normal);
    vec3 view = normalize(u_cameraPos - v_world);
    alpha *= smoothstep(_CloudShape.w, _CloudShape.w + 0.12, dot(n, view));

    float diffuse = max(dot(n, u_lightDir), 0.0);
    fragColor = vec4(_Color.rgb * (u_ambient + u_lightColor * diffuse), alpha);
}
#endif
