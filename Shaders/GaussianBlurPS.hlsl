// One direction of a 9-tap Gaussian; param2 0 horizontal, 1 vertical.
float4 main(VertexOut i) : SV_Target {
    const float w[5] = {0.2270270, 0.1945946, 0.1216216, 0.0540541, 0.0162162};
    float2 step = param2 == 0 ? float2(param0, 0.0) : float2(0.0, param1);
    float4 sum = tex0.Sample(sampler0, i.screen) * w[0];
    [unroll] for (int k = 1; k < 5; ++k) {
        sum += tex0.Sample(sampler0, i.screen + step * k) * w[k];
        sum += tex0.Sample(sampler0, i.screen - step * k) * w[k];
    }
    return float4(sum.rgb * colour.rgb, 1.0);
}
