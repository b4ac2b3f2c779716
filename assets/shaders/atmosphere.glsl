// Glow at the rim of a shell around the planet, added to what is behind it. Its strength is the
// float Vector1_A4FFD37B (0 shows nothing); the sunlit side glows more.

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;

out vec3 v_world;
out vec3 v_normal;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    gl_Position = u_proj * u_view * world;
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform float Vector1_A4FFD37B;
uniform vec3 u_lightDir;
uniform vec3 u_cameraPos;

in vec3 v_world;
in vec3 v_normal;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(u_cameraPos - v_world);
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 2.0);
    float lit = 0.3 + 0.7 * clamp(dot(n, u_lightDir) * 0.5 + 0.5, 0.0, 1.0);
    float strength = max(Vector1_A4FFD37B, 0.0) * 2.0;
    fragColor = vec4(_Color.rgb * rim * lit * strength, 1.0);
}
#endif
