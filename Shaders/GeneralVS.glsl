#version 330 core
// Coloured, textured vertices (tile maps, skeletons, water).
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColour;
layout(location = 2) in vec2 inTexCoord;
layout(std140) uniform ObjectConstants {
    vec4 colour;
    mat4 transform; // row-vector matrix: p * transform
    float param0;
    float param1;
    int param2;
    float pad0;
};
layout(std140) uniform UVConstants {
    mat4 uv0; // (u, v, 0, 1) * uv0 gives the sampled coordinate
    mat4 uv1;
};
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
