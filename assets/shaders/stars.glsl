// A star field by view direction, drawn behind everything: stars stay put as the camera moves
// and keep their size in pixels. _Color is the sky colour, _Density scales the number of stars.

#ifdef VERTEX
layout(location = 0) in vec3 a_position;

out vec2 v_ndc;

void main() {
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform mat4 u_viewProjInv;
uniform vec4 _Color;
uniform float _Density;

in vec2 v_ndc;
layout(location = 0) out vec4 fragColor;

vec4 hash4(vec3 p) {
    vec4 q = fract(vec4(p.xyzx) * vec4(0.1031, 0.1030, 0.0973, 0.1099));
    q += dot(q, q.wzxy + 33.33);
    return fract((q.xxyz + q.yzzw) * q.zywx);
}

vec3 layer(vec3 dir, float scale, float threshold, float radius) {
    vec3 q = dir * scale;
    vec3 cell = floor(q);
    vec3 f = q - cell;
    vec4 h = hash4(cell + scale);
    if (h.w < threshold) return vec3(0.0);
    vec3 star = 0.25 + 0.5 * h.xyz;
    float d = length(f - star);
    float brightness = smoothstep(radius, 0.0, d) * (0.4 + 0.6 * fract(h.w * 17.0));
    vec3 tint = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.85, 0.7), fract(h.x * 31.0));
    return tint * brightness;
}

void main() {
    vec4 p = u_viewProjInv * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    float density = clamp(_Density, 0.0, 8.0);
    vec3 color = _Color.rgb;
    color += layer(dir, 25.0, 1.0 - 0.08 * density, 0.1);
    color += layer(dir, 50.0, 1.0 - 0.08 * density, 0.16) * 0.8;
    color += layer(dir, 100.0, 1.0 - 0.1 * density, 0.26) * 0.55;
    fragColor = vec4(color, 1.0);
}
#endif
