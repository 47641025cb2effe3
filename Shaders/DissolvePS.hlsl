// Burns the sprite away as param0 goes 0 -> 1, with a glowing rim at the edge.
float hash(float2 p) { return frac(sin(dot(p, float2(127.1, 311.7))) * 43758.5453); }
float noise(float2 p) {
    float2 i = floor(p), f = frac(p);
    float2 u = f * f * (3.0 - 2.0 * f);
    return lerp(lerp(hash(i), hash(i + float2(1, 0)), u.x), lerp(hash(i + float2(0, 1)), hash(i + float2(1, 1)), u.x), u.y);
}
float4 main(VertexOut i) : SV_Target {
    float4 t = tex0.Sample(sampler0, i.uv0) * colour;
    float n = 0.6 * noise(i.uv0 * 12.0) + 0.4 * noise(i.uv0 * 31.0);
    float cut = clamp(param0, 0.0, 1.0) * 1.1;
    if (n < cut) discard;
    float rim = 1.0 - smoothstep(0.0, 0.06, n - cut);
    float3 glow = float3(1.0, 0.55, 0.15) * rim * step(0.001, cut) * 3.0;
    return float4(t.rgb + glow, t.a);
}
