// A damage marker that lies round on the globe: unlit like "unlit" (texture times colour times
// vertex colour), but the quad is narrowed or widened across the marker plane about its centre
// so that, mapped onto the sphere by longitude and latitude, it covers as many kilometres east
// to west as north to south.
//   _MarkerMap  (ax, ay, bx, by): plane point = (u * ax + bx, v * ay + by) of a texture
//               coordinate (u = longitude, v = latitude); a shader global

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
#ifdef INSTANCED
layout(location = 5) in mat4 a_model;
#define MODEL a_model
#else
uniform mat4 u_model;
#define MODEL u_model
#endif
uniform mat4 u_view;
uniform mat4 u_proj;
uniform vec4 _MarkerMap;

out vec2 v_uv;
out vec4 v_color;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    vec4 world = MODEL * vec4(a_position, 1.0);
    vec2 centre = MODEL[3].xy;
    // A degree of longitude spans ax / 360 of the plane, a degree of latitude ay / 180; on the
    // sphere the first is cos(latitude) as long as the second. Near the poles the widening
    // stops at four times the quad's own width, where a mark would reach round the globe.
    vec2 map = max(abs(_MarkerMap.xy), vec2(1e-6));
    float latitude = ((centre.y - _MarkerMap.w) / map.y - 0.5) * 3.14159265;
    float across = map.x / (2.0 * map.y) / max(cos(latitude), 0.25 * map.x / (2.0 * map.y));
    world.x = centre.x + (world.x - centre.x) * across;
    gl_Position = u_proj * u_view * world;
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
