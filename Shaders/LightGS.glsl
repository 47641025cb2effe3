#version 330 core
// Passes each light triangle through; lights land in the first light viewport,
// a quarter-resolution light map that the merge upsamples (lights are soft).
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec2 gUV[];
out vec2 vUV0;
void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        vUV0 = gUV[i];
        EmitVertex();
    }
    EndPrimitive();
}
