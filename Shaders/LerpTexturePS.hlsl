// Blends from the texture to the vertex colour by param0 (0 texture, 1 colour),
// keeping the texture's shape.
float4 main(VertexOut i) : SV_Target {
    float4 t = tex0.Sample(sampler0, i.uv0);
    float k = clamp(param0, 0.0, 1.0);
    return float4(lerp(t.rgb, i.colour.rgb, k), t.a * i.colour.a) * colour;
}
