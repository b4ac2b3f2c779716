// A picture of the viewport's own size drawn over it texel for texel (its sampler filters to
// the nearest texel). The renderer's copies go through this rather than a framebuffer blit: a
// software driver builds a blit's shader anew, uncached, for each kind of copy.

#ifdef VERTEX
layout(location = 0) in vec3 a_position;

out vec2 v_uv;

void main() {
    v_uv = a_position.xy * 0.5 + 0.5;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;

in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = texture(_MainTex, v_uv);
}
#endif
