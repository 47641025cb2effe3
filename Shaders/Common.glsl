// Shared by every stage of every program; the loader puts it after the
// #version line. The layouts match ObjectConstants and UVConstants on the CPU.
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
