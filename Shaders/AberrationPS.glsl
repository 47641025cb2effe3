#version 330 core
// Composition with chromatic aberration growing towards the edges, and a
// slight vignette; strength 0 is a plain copy tinted by the environment colour.
uniform sampler2D tex0;
in vec2 vScreen;
out vec4 outColour;
void main() {
    vec2 d = vScreen - 0.5;
    float edge = dot(d, d) * 4.0;
    vec2 shift = d * param0 * 0.02 * (0.25 + edge);
    float r = texture(tex0, vScreen + shift).r;
    vec4 g = texture(tex0, vScreen);
    float b = texture(tex0, vScreen - shift).b;
    float vignette = 1.0 - clamp(param0 * 0.1, 0.0, 0.5) * edge;
    outColour = vec4(vec3(r, g.g, b) * colour.rgb * vignette, 1.0);
}
