#version 330 core
layout(std140) uniform ObjectConstants {
    vec4 colour;
    mat4 transform; // row-vector matrix: p * transform
    float param0;
    float param1;
    int param2;
    float pad0;
};
uniform sampler2D tex0;
in vec4 vColour;
in vec2 vUV0;
out vec4 outColour;
void main() { outColour = texture(tex0, vUV0) * vColour * colour; }
