// A flat translucent ring lit from both sides: _MainTex times _Color. The ring is centred on
// its planet and scaled with it, so the model matrix also gives the globe (centre, and radius
// as one unit of the model's scale) whose shadow falls across the ring.
//   _BothWindings  1: the mesh holds every triangle twice, once in each winding, so every
//                  pixel would be covered by two layers. Only the front-facing copy is shaded,
//                  blended with the coverage of both, 1 - (1 - a)^2: the same picture at half
//                  the fragments.

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;

out vec3 v_normal;
out vec2 v_uv;
out vec3 v_world;
flat out vec4 v_globe;  // centre and radius, world units

void main() {
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_globe = vec4(u_model[3].xyz, length(u_model[0].xyz));
    gl_Position = u_proj * u_view * world;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _BothWindings;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;

in vec3 v_normal;
in vec2 v_uv;
in vec3 v_world;
flat in vec4 v_globe;
layout(location = 0) out vec4 fragColor;

void main() {
    bool bothWindings = _BothWindings > 0.5;
    if (bothWindings && !gl_FrontFacing) discard;
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    float diffuse = abs(dot(normalize(v_normal), u_lightDir));
    // The globe's shadow: the ray towards the light passes within the radius of the centre.
    vec3 d = v_world - v_globe.xyz;
    float along = -dot(d, u_lightDir);
    float miss = length(d + along * u_lightDir);
    float lit = along > 0.0 ? smoothstep(v_globe.w * 0.97, v_globe.w * 1.03, miss) : 1.0;
    vec3 light = u_ambient + u_lightColor * (0.35 + 0.65 * diffuse) * lit;
    float coverage = bothWindings ? albedo.a * (2.0 - albedo.a) : albedo.a;
    fragColor = vec4(albedo.rgb * light, coverage);
}
#endif
