// Chromatic aberration, two ways:
//  - composition (param1 = 1): the scene target, split more towards the edges,
//    with a slight vignette; strength 0 is a plain copy tinted by the environment.
//  - a sprite (param1 = 0): its own texture split by its effect value, alpha kept.
float4 main(VertexOut i) : SV_Target {
    if (param1 > 0.5) {
        float2 d = i.screen - 0.5;
        float edge = dot(d, d) * 4.0;
        float2 shift = d * param0 * 0.02 * (0.25 + edge);
        float r = tex0.Sample(sampler0, i.screen + shift).r;
        float4 g = tex0.Sample(sampler0, i.screen);
        float b = tex0.Sample(sampler0, i.screen - shift).b;
        float vignette = 1.0 - clamp(param0 * 0.1, 0.0, 0.5) * edge;
        return float4(float3(r, g.g, b) * colour.rgb * vignette, 1.0);
    }
    float2 shift = float2(param0 * 0.1, param0 * 0.015);
    float4 red = tex0.Sample(sampler0, i.uv0 + shift);
    float4 base = tex0.Sample(sampler0, i.uv0);
    float4 blue = tex0.Sample(sampler0, i.uv0 - shift);
    // Each channel keeps its own coverage; the result is straight alpha again.
    float a = max(max(red.a, base.a), blue.a);
    float3 rgb = float3(red.r * red.a, base.g * base.a, blue.b * blue.a) / max(a, 1e-4);
    return float4(rgb, a) * colour;
}
