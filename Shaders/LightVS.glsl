#version 330 core
// Light quad; the geometry stage passes it on to the light viewport.
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec2 inTexCoord;
out vec2 gUV;
void main() {
    vec4 p = vec4(inPosition, 1.0) * transform;
    gl_Position = vec4(p.xy, 0.5, p.w);
    gUV = (vec4(inTexCoord, 0.0, 1.0) * uv0).xy;
}
