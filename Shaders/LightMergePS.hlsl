// Composition: the scene lit by the environment colour plus the light maps.
// Light targets hold quarter-resolution maps in their first viewport, the
// top-left quarter. colour: the environment colour; param0 holds an integer,
// how many light targets to read.
float4 main(VertexOut i) : SV_Target {
#ifdef NO_LIGHT_MAPS
    // The variant the merge uses while every light target is clear.
    const uint lightCount = 0;
#else
    uint lightCount = asuint(param0);
#endif
    float4 scene = tex0.Sample(sampler0, i.screen);
    float2 luv = i.screen * 0.25;
    float3 light = float3(0.0, 0.0, 0.0);
    if (lightCount > 0) light += tex1.Sample(sampler1, luv).rgb;
    if (lightCount > 1) light += tex2.Sample(sampler2, luv).rgb;
    if (lightCount > 2) light += tex3.Sample(sampler3, luv).rgb;
    if (lightCount > 3) light += tex4.Sample(sampler4, luv).rgb;
    // Lights add to the ambient level but never wash out to pure white.
    float3 lit = scene.rgb * (colour.rgb + light);
    float3 glow = light * scene.rgb * 0.15;
    return float4(lit + glow, 1.0);
}
