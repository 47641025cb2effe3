#version 330 core
// Layer 1 over layer 0 by its alpha (a pair's second image is the overlay).
uniform sampler2D tex0;
uniform sampler2D tex1;
in vec2 vUV0;
in vec2 vUV1;
out vec4 outColour;
void main() {
    vec4 base = texture(tex0, vUV0);
    vec4 over = texture(tex1, vUV1);
    vec4 c = vec4(mix(base.rgb, over.rgb, over.a), max(base.a, over.a));
    outColour = c * colour;
}
