#version 330 core
// Blends from the texture to the vertex colour by param0 (0 texture, 1 colour),
// keeping the texture's shape.
uniform sampler2D tex0;
in vec4 vColour;
in vec2 vUV0;
out vec4 outColour;
void main() {
    vec4 t = texture(tex0, vUV0);
    float k = clamp(param0, 0.0, 1.0);
    outColour = vec4(mix(t.rgb, vColour.rgb, k), t.a * vColour.a) * colour;
}
