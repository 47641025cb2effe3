#version 330 core
// Coloured, textured vertices (tile maps, skeletons, water).
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColour;
layout(location = 2) in vec2 inTexCoord;
out vec4 vColour;
out vec2 vUV0;
out vec2 vUV1;
out vec2 vScreen;
void main() {
    vec4 p = vec4(inPosition, 1.0) * transform;
    gl_Position = vec4(p.xy, 0.5, p.w);
    vColour = inColour;
    vUV0 = (vec4(inTexCoord, 0.0, 1.0) * uv0).xy;
    vUV1 = (vec4(inTexCoord, 0.0, 1.0) * uv1).xy;
    vScreen = p.xy / p.w * 0.5 + 0.5;
}
