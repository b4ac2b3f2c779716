// Lit surface: one directional sun (diffuse + Blinn-Phong highlight) and ambient light.

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_proj * u_view * world;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_cameraPos - v_world);
    vec3 h = normalize(u_lightDir + v);
    float diffuse = max(dot(n, u_lightDir), 0.0);
    float shininess = mix(8.0, 128.0, clamp(_Glossiness, 0.0, 1.0));
    float highlight = pow(max(dot(n, h), 0.0), shininess) * _Glossiness * step(0.0, diffuse);
    vec3 color = albedo.rgb * (u_ambient + u_lightColor * diffuse) + u_lightColor * highlight * 0.5 +
                 _EmissionColor.rgb;
    fragColor = vec4(color, albedo.a);
}
#endif
