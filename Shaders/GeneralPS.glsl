#version 330 core
// Coloured, textured vertices (tile maps, skeletons). For a character, param0 is
// the corruption it carries, 0 to 1: its colours drain into a violet shade.
uniform sampler2D tex0;
in vec4 vColour;
in vec2 vUV0;
out vec4 outColour;
void main() {
    vec4 c = texture(tex0, vUV0) * vColour * colour;
    float corruption = clamp(param0, 0.0, 1.0);
    float grey = dot(c.rgb, vec3(0.3, 0.59, 0.11));
    vec3 shade = vec3(0.42, 0.16, 0.62) * grey * 1.7 + vec3(0.04, 0.0, 0.08);
    outColour = vec4(mix(c.rgb, shade, corruption * 0.8), c.a);
}
