#version 330 core
layout(std140) uniform ObjectConstants {
    vec4 colour;
    mat4 transform; // row-vector matrix: p * transform
    float param0;
    float param1;
    int param2;
    float pad0;
};
out vec4 outColour;
void main() { outColour = colour; }
