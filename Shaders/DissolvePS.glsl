#version 330 core
// Burns the sprite away as param0 goes 0 -> 1, with a glowing rim at the edge.
uniform sampler2D tex0;
in vec2 vUV0;
out vec4 outColour;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
    vec4 t = texture(tex0, vUV0) * colour;
    float n = 0.6 * noise(vUV0 * 12.0) + 0.4 * noise(vUV0 * 31.0);
    float cut = clamp(param0, 0.0, 1.0) * 1.1;
    if (n < cut) discard;
    float rim = 1.0 - smoothstep(0.0, 0.06, n - cut);
    vec3 glow = vec3(1.0, 0.55, 0.15) * rim * step(0.001, cut) * 3.0;
    outColour = vec4(t.rgb + glow, t.a);
}
