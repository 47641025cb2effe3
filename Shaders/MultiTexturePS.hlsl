// Layer 1 over layer 0 by its alpha (a pair's second image is the overlay).
float4 main(VertexOut i) : SV_Target {
    float4 base = tex0.Sample(sampler0, i.uv0);
    float4 over = tex1.Sample(sampler1, i.uv1);
    float4 c = float4(lerp(base.rgb, over.rgb, over.a), max(base.a, over.a));
    return c * colour;
}
