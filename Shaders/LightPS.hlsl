// Additive light: the light texture's brightness, tinted, weighted by its alpha.
float4 main(VertexOut i) : SV_Target {
    float4 t = tex0.Sample(sampler0, i.uv0);
    return float4(t.rgb * colour.rgb, t.a * colour.a);
}
