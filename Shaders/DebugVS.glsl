#version 330 core
layout(location = 0) in vec3 inPosition;
layout(std140) uniform ObjectConstants {
    vec4 colour;
    mat4 transform; // row-vector matrix: p * transform
    float param0;
    float param1;
    int param2;
    float pad0;
};
void main() {
    vec4 p = vec4(inPosition, 1.0) * transform;
    gl_Position = vec4(p.xy, 0.5, p.w);
}
