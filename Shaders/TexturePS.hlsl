float4 main(VertexOut i) : SV_Target { return tex0.Sample(sampler0, i.uv0) * colour; }
