float4 main(VertexOut i) : SV_Target { return colour; }
