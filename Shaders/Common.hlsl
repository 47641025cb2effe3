// Shared by every stage of every HLSL program; the loader puts it before the
// stage's own source. The blocks match ObjectConstants and UVConstants on the
// CPU, as the GLSL ones do (matrices column-major, row vectors: mul(p, m)).
cbuffer ObjectConstants : register(b0) {
    float4 colour;
    float4x4 transform;
    float param0;
    float param1;
    int param2;
    float pad0;
};
cbuffer UVConstants : register(b1) {
    float4x4 uv0; // mul(float4(u, v, 0, 1), uv0) gives the sampled coordinate
    float4x4 uv1;
};
Texture2D tex0 : register(t0);
Texture2D tex1 : register(t1);
Texture2D tex2 : register(t2);
Texture2D tex3 : register(t3);
Texture2D tex4 : register(t4);
SamplerState sampler0 : register(s0);
SamplerState sampler1 : register(s1);
SamplerState sampler2 : register(s2);
SamplerState sampler3 : register(s3);
SamplerState sampler4 : register(s4);

// Every mesh gives all three: a mesh without colours reads opaque white.
struct VertexIn {
    float3 position : POSITION;
    float4 colour : COLOR;
    float2 uv : TEXCOORD0;
};

struct VertexOut {
    float4 position : SV_Position;
    float4 colour : COLOR;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
    float2 screen : TEXCOORD2; // 0..1 across the target, top row first, for reading render targets
};

// What Wine's compiler lacks yet, by hand: frac, smoothstep, and sin (a
// parabola with one refinement, within 0.001), as macros.
#define FRAC(x) ((x) - floor(x))
#define SMOOTHSTEP_INTO(result, e0, e1, x)                    \
    {                                                          \
        float st = saturate(((x) - (e0)) / ((e1) - (e0)));     \
        result = st * st * (3.0 - 2.0 * st);                   \
    }
#define SIN_INTO(result, x)                                    \
    {                                                          \
        float sy = (x) * 0.15915494;                           \
        sy -= floor(sy + 0.5);                                 \
        float sp = 8.0 * sy * (1.0 - 2.0 * abs(sy));           \
        result = 0.225 * (sp * abs(sp) - sp) + sp;             \
    }

// The one vertex stage of every program: world x camera transform, the frame
// rectangles from UVConstants. A macro, not a function: Wine's compiler does
// not call functions of the shader's own yet.
#define TRANSFORM_VERTEX_MAIN                                                  \
    VertexOut main(VertexIn v) {                                               \
        VertexOut o;                                                           \
        float4 p = mul(float4(v.position, 1.0), transform);                    \
        o.position = float4(p.xy, 0.5 * p.w, p.w);                             \
        o.colour = v.colour;                                                   \
        o.uv0 = mul(float4(v.uv, 0.0, 1.0), uv0).xy;                           \
        o.uv1 = mul(float4(v.uv, 0.0, 1.0), uv1).xy;                           \
        o.screen = float2(p.x / p.w * 0.5 + 0.5, 0.5 - p.y / p.w * 0.5);       \
        return o;                                                              \
    }
