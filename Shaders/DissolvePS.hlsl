// Burns the sprite away as param0 goes 0 -> 1, with a glowing rim at the edge.
// Value noise of two octaves. Wine's compiler has no discard yet: a burnt
// pixel is drawn fully transparent, which blending makes the same.
// Wine's compiler does not read a declaration yet whose initialiser uses a
// name declared earlier in the same statement: one such name a statement.
#define HASH_INTO(result, p)                                   \
    {                                                          \
        float hd = dot(p, float2(127.1, 311.7)), hs;           \
        SIN_INTO(hs, hd)                                       \
        hs *= 43758.5453;                                      \
        result = hs - floor(hs);                               \
    }
#define NOISE_INTO(result, q)                                  \
    {                                                          \
        float2 nq = q;                                         \
        float2 ni = floor(nq);                                 \
        float2 nf = nq - ni;                                   \
        float2 nu = nf * nf * (3.0 - 2.0 * nf);                \
        float h00, h10, h01, h11;                              \
        HASH_INTO(h00, ni)                                     \
        HASH_INTO(h10, ni + float2(1, 0))                      \
        HASH_INTO(h01, ni + float2(0, 1))                      \
        HASH_INTO(h11, ni + float2(1, 1))                      \
        result = lerp(lerp(h00, h10, nu.x), lerp(h01, h11, nu.x), nu.y); \
    }
float4 main(VertexOut i) : SV_Target {
    float4 t = tex0.Sample(sampler0, i.uv0) * colour;
    float coarse, fine;
    NOISE_INTO(coarse, i.uv0 * 12.0)
    NOISE_INTO(fine, i.uv0 * 31.0)
    float n = 0.6 * coarse + 0.4 * fine;
    float cut = clamp(param0, 0.0, 1.0) * 1.1;
    float rim;
    SMOOTHSTEP_INTO(rim, 0.0, 0.06, n - cut)
    rim = 1.0 - rim;
    float3 glow = float3(1.0, 0.55, 0.15) * rim * (float)(cut >= 0.001) * 3.0;
    return float4(t.rgb + glow, t.a * (float)(n >= cut));
}
