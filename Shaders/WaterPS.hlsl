// Water body: the surface texture with drifting caustics and a bright wavy edge.
// tex1 is "TileSetRT", the room's solid tile layers as the water system drew them
// this frame with the same viewport: where a tile stands the water is cut away, so
// pools stop at their walls. Read by pixel: the target keeps its start-up size.
// param0: seconds the surface has been running (the caustics drift with it).
float4 main(VertexOut i) : SV_Target {
    float wave, across, down;
    SIN_INTO(wave, param0 * 0.7 + i.uv0.x * 9.0)
    SIN_INTO(across, i.uv0.x * 40.0 + param0 * 3.0)
    SIN_INTO(down, i.uv0.y * 25.0 - param0 * 2.0)
    float2 drift = float2(param0 * 0.03, wave * 0.01);
    float4 t = tex0.Sample(sampler0, i.uv0 * float2(3.0, 1.0) + drift);
    float shimmer = 0.9 + 0.1 * across * down;
    float surface;
    SMOOTHSTEP_INTO(surface, 0.05, 0.0, i.uv0.y)
    float3 c = i.colour.rgb * t.rgb * shimmer + surface * 0.45;
    // Past the target's edge (a window grown since start-up) Load reads no tile.
    float tiles = tex1.Load(int3(int2(i.position.xy), 0)).a;
    return float4(c, i.colour.a * max(t.a, surface)) * colour * float4(1.0, 1.0, 1.0, 1.0 - tiles);
}
