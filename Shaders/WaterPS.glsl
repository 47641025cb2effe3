#version 330 core
// Water body: vertex colour with a soft shimmer band and a lighter surface edge.
uniform sampler2D tex0;
in vec4 vColour;
in vec2 vUV0;
out vec4 outColour;
void main() {
    vec4 t = texture(tex0, vUV0);
    float shimmer = 0.9 + 0.1 * sin(vUV0.x * 40.0 + param0 * 3.0) * sin(vUV0.y * 25.0);
    float surface = smoothstep(0.06, 0.0, vUV0.y);
    vec3 c = vColour.rgb * t.rgb * shimmer + surface * 0.35;
    outColour = vec4(c, vColour.a * t.a) * colour;
}
