// Texture times colour times vertex colour, no lighting. Used for sprites, markers, lines and
// particles (their colour comes in the vertex colour).

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
#ifdef INSTANCED
// Many objects with one mesh and material in one draw: each brings its own matrix.
layout(location = 5) in mat4 a_model;
#define MODEL a_model
#else
uniform mat4 u_model;
#define MODEL u_model
#endif
uniform mat4 u_view;
uniform mat4 u_proj;

out vec2 v_uv;
out vec4 v_color;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_proj * u_view * MODEL * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;

in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = texture(_MainTex, v_uv) * _Color * v_color;
}
#endif
