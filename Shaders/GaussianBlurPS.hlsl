// One direction of a 9-tap Gaussian; param2 0 horizontal, 1 vertical.
float4 main(VertexOut i) : SV_Target {
    float horizontal = (float)(param2 == 0);
    float2 step = float2(param0 * horizontal, param1 * (1.0 - horizontal));
    float4 sum = tex0.Sample(sampler0, i.screen) * 0.2270270;
    sum += (tex0.Sample(sampler0, i.screen + step) + tex0.Sample(sampler0, i.screen - step)) * 0.1945946;
    sum += (tex0.Sample(sampler0, i.screen + step * 2.0) + tex0.Sample(sampler0, i.screen - step * 2.0)) * 0.1216216;
    sum += (tex0.Sample(sampler0, i.screen + step * 3.0) + tex0.Sample(sampler0, i.screen - step * 3.0)) * 0.0540541;
    sum += (tex0.Sample(sampler0, i.screen + step * 4.0) + tex0.Sample(sampler0, i.screen - step * 4.0)) * 0.0162162;
    return float4(sum.rgb * colour.rgb, 1.0);
}
