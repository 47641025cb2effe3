#version 330 core
// Chromatic aberration, two ways:
//  - composition (param1 = 1): the scene target, split more towards the edges,
//    with a slight vignette; strength 0 is a plain copy tinted by the environment.
//  - a sprite (param1 = 0): its own texture split by its effect value (the maker
//    logo's flicker, the menu character's twitch), alpha kept.
uniform sampler2D tex0;
in vec2 vUV0;
in vec2 vScreen;
out vec4 outColour;
void main() {
    if (param1 > 0.5) {
        vec2 d = vScreen - 0.5;
        float edge = dot(d, d) * 4.0;
        vec2 shift = d * param0 * 0.02 * (0.25 + edge);
        float r = texture(tex0, vScreen + shift).r;
        vec4 g = texture(tex0, vScreen);
        float b = texture(tex0, vScreen - shift).b;
        float vignette = 1.0 - clamp(param0 * 0.1, 0.0, 0.5) * edge;
        outColour = vec4(vec3(r, g.g, b) * colour.rgb * vignette, 1.0);
        return;
    }
    vec2 shift = vec2(param0 * 0.1, param0 * 0.015);
    vec4 red = texture(tex0, vUV0 + shift);
    vec4 base = texture(tex0, vUV0);
    vec4 blue = texture(tex0, vUV0 - shift);
    // Each channel keeps its own coverage; the result is straight alpha again.
    float a = max(max(red.a, base.a), blue.a);
    vec3 rgb = vec3(red.r * red.a, base.g * base.a, blue.b * blue.a) / max(a, 1e-4);
    outColour = vec4(rgb, a) * colour;
}
