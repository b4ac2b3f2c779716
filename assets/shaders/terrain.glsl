// Water, ocean and grass by height: the distance of the object-space position from the centre.
//   WaterLevel   below it: deep ocean
//   GrassLevel   below it (and above WaterLevel): shallow water; above it: grass
// Lit by the sun and ambient light like "Standard".

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normalMatrix;

out vec3 v_world;
out vec3 v_normal;
out float v_height;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_height = length(a_position);
    gl_Position = u_proj * u_view * world;
}
#endif

#ifdef FRAGMENT
uniform float WaterLevel;
uniform float GrassLevel;
uniform vec4 _OceanColor;
uniform vec4 _WaterColor;
uniform vec4 _GrassColor;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;

in vec3 v_world;
in vec3 v_normal;
in float v_height;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 albedo = v_height < WaterLevel ? _OceanColor.rgb
                  : v_height < GrassLevel ? _WaterColor.rgb
                                          : _GrassColor.rgb;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, u_lightDir), 0.0);
    fragColor = vec4(albedo * (u_ambient + u_lightColor * diffuse), 1.0);
}
#endif
