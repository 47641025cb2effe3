#version 330 core
// Additive light: the light texture's brightness, tinted, weighted by its alpha.
uniform sampler2D tex0;
in vec2 vUV0;
out vec4 outColour;
void main() {
    vec4 t = texture(tex0, vUV0);
    outColour = vec4(t.rgb * colour.rgb, t.a * colour.a);
}
