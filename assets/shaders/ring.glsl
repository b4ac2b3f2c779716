// A flat translucent ring lit from both sides: _MainTex times _Color.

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

void main() {
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_proj * u_view * u_model * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;

in vec3 v_normal;
in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    float diffuse = abs(dot(normalize(v_normal), u_lightDir));
    fragColor = vec4(albedo.rgb * (u_ambient + u_lightColor * (0.35 + 0.65 * diffuse)), albedo.a);
}
#endif
