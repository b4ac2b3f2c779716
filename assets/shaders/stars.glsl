// A star field by view direction, drawn behind everything: stars stay put as the camera moves
// and keep their size in pixels. _Color is the sky colour, _Density scales the number of stars.
// Keywords:
//   SPRITES  one small triangle per star over the sky colour cleared beforehand, instead of
//            every pixel of the view: a_position is a corner's direction, a_color the star's cell
//            (xyz) and layer (w: 0, 1 or 2). Each pixel gets this star's light as the
//            whole-view pass computes it, added to the colour there.

#ifdef VERTEX
layout(location = 0) in vec3 a_position;

#ifdef SPRITES
layout(location = 4) in vec4 a_color;
uniform mat4 u_view;
uniform mat4 u_proj;
flat out vec4 v_star;
out vec3 v_clip;
#else
out vec2 v_ndc;
#endif

void main() {
#ifdef SPRITES
    // A direction, not a point: the sky is at infinity and turns with the view only.
    vec4 clip = u_proj * vec4(mat3(u_view) * a_position, 0.0);
    v_star = a_color;
    // Clip coordinates interpolate exactly, also where the triangle is clipped at the view's edge.
    v_clip = clip.xyw;
    gl_Position = vec4(clip.xy, clip.w, clip.w);
#else
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
#endif
}
#endif

#ifdef FRAGMENT
uniform mat4 u_viewProjInv;
uniform vec4 _Color;
uniform float _Density;

#ifdef SPRITES
flat in vec4 v_star;
in vec3 v_clip;
#else
in vec2 v_ndc;
#endif
layout(location = 0) out vec4 fragColor;

// Four numbers in [0, 1) for a cell of a layer: an integer hash, so the renderer can list on
// the CPU, bit for bit, the stars this program lights.
vec4 hash4(vec3 cell, float scale) {
    uvec4 v = uvec4(ivec4(ivec3(cell), int(scale)));
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.w;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v.w += v.y * v.z;
    v ^= v >> 16u;
    v.x += v.y * v.w;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v.w += v.y * v.z;
    return vec4(v >> 8u) * (1.0 / 16777216.0);
}

// The star of the cell the direction falls in, if the cell has one: a cell is lit when its
// hash's w reaches the threshold; its star sits in the middle half of the cell.
vec3 layer(vec3 dir, float scale, float threshold, float radius) {
    vec3 q = dir * scale;
    vec3 cell = floor(q);
    vec3 f = q - cell;
    vec4 h = hash4(cell, scale);
    if (h.w < threshold) return vec3(0.0);
    vec3 star = 0.25 + 0.5 * h.xyz;
    float d = length(f - star);
    float brightness = smoothstep(radius, 0.0, d) * (0.4 + 0.6 * fract(h.w * 17.0));
    vec3 tint = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.85, 0.7), fract(h.x * 31.0));
    return tint * brightness;
}

void main() {
#ifdef SPRITES
    vec2 v_ndc = v_clip.xy / v_clip.z;
#endif
    vec4 p = u_viewProjInv * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    float density = clamp(_Density, 0.0, 8.0);
#ifdef SPRITES
    // Only the star's own layer, and only inside its own cell: a neighbour's light is added by
    // the neighbour's triangle.
    float index = v_star.w;
    float scale = index < 0.5 ? 25.0 : (index < 1.5 ? 50.0 : 100.0);
    float lit = index < 1.5 ? 0.08 : 0.1;
    float radius = index < 0.5 ? 0.1 : (index < 1.5 ? 0.16 : 0.26);
    float gain = index < 0.5 ? 1.0 : (index < 1.5 ? 0.8 : 0.55);
    vec3 own = layer(dir, scale, 1.0 - lit * density, radius) * gain;
    bool inCell = all(equal(floor(dir * scale), v_star.xyz));
    fragColor = vec4(inCell ? own : vec3(0.0), 1.0);
#else
    vec3 color = _Color.rgb;
    color += layer(dir, 25.0, 1.0 - 0.08 * density, 0.1);
    color += layer(dir, 50.0, 1.0 - 0.08 * density, 0.16) * 0.8;
    color += layer(dir, 100.0, 1.0 - 0.1 * density, 0.26) * 0.55;
    fragColor = vec4(color, 1.0);
#endif
}
#endif
