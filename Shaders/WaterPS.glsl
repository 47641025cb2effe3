#version 330 core
// Water body: the surface texture with drifting caustics and a bright wavy edge.
// tex1 is "TileSetRT", the room's solid tile layers as the water system drew them
// this frame with the same viewport: where a tile stands the water is cut away, so
// pools stop at their walls. Read by pixel: the target keeps its start-up size.
// param0: seconds the surface has been running (the caustics drift with it).
uniform sampler2D tex0;
uniform sampler2D tex1;
in vec4 vColour;
in vec2 vUV0;
out vec4 outColour;
void main() {
    vec2 drift = vec2(param0 * 0.03, sin(param0 * 0.7 + vUV0.x * 9.0) * 0.01);
    vec4 t = texture(tex0, vUV0 * vec2(3.0, 1.0) + drift);
    float shimmer = 0.9 + 0.1 * sin(vUV0.x * 40.0 + param0 * 3.0) * sin(vUV0.y * 25.0 - param0 * 2.0);
    float surface = smoothstep(0.05, 0.0, vUV0.y);
    vec3 c = vColour.rgb * t.rgb * shimmer + surface * 0.45;
    ivec2 pixel = min(ivec2(gl_FragCoord.xy), textureSize(tex1, 0) - 1);
    float tiles = texelFetch(tex1, pixel, 0).a;
    outColour = vec4(c, vColour.a * max(t.a, surface)) * colour * vec4(1.0, 1.0, 1.0, 1.0 - tiles);
}
