/*
 * Turns a sprite, light or composition pass into one device draw: select the program, bind
 * textures, fill the constants, upload them and draw. The constants and uv blocks belong to the
 * program and keep their values between draws, so each draw must overwrite what it depends on.
 * Programs without UV get a null UV block. The draws take only index and vertex counts, so the
 * mesh has to be bound beforehand.
 */
#include "render/ShaderProgram.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"

uint32_t TextureView(const Texture* texture) {
    if (!texture)
        return 0;
    if (texture->view || !texture->loader)
        return texture->view;
    return texture->loader->Resident(*texture); // the first draw brings the image in
}

UVRect FrameRect(const Texture* texture, int32_t frame) {
    if (!texture || texture->frameCount <= 1)
        return {};
    UVRect r{texture->frameWidth, texture->frameHeight, 0, 0};
    if (frame >= 0 && frame < texture->frameCount && texture->columns > 0) {
        // Frames run row by row. In a grid of 4 columns with cells of 0.25 by 0.5, frame 6 is
        // column 2, row 1, so the offset is (0.5, 0.5).
        r.tu = static_cast<float>(frame % texture->columns) * texture->frameWidth;
        r.tv = static_cast<float>(frame / texture->columns) * texture->frameHeight;
    }
    return r;
}

void SpriteUV(const Texture* texture, int32_t frame, int32_t flip, const UVData* uvData, UVRect& uv0, UVRect& uv1) {
    uv0 = FrameRect(texture, frame);
    uv1 = {};
    // With a second layer the override moves only that layer and the first keeps its frame; with a
    // single layer the override replaces the frame rectangle.
    if (texture && texture->layerCount == 2 && texture->second) {
        uv1 = uvData ? UVRect{uvData->uSize, uvData->vSize, uvData->uOffset, uvData->vOffset}
                     : FrameRect(texture->second.get(), frame);
    } else if (uvData) {
        uv0 = {uvData->uSize, uvData->vSize, uvData->uOffset, uvData->vOffset};
    }
    if (flip == FlipTexture) {
        // The offset must move before the sign changes. A scale of 0.25 at offset 0.5 becomes
        // -0.25 at 0.75, so u runs from 0.75 down to 0.5. The second layer isn't mirrored.
        uv0.tu += uv0.su;
        uv0.su = -uv0.su;
    }
}

void WriteTransform(ObjectConstants& constants, const Mat4& m) {
    // Column after column, which is what the GLSL block reads as this matrix.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            constants.transform[c * 4 + r] = m.m[r][c];
}

void WriteUV(float (&out)[16], const UVRect& r) {
    // Row 0 times (u, v, 0, 1) gives su * u + tu, and row 1 does the same for v.
    const float rows[16] = {r.su, 0, 0, r.tu, 0, r.sv, 0, r.tv, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        out[i] = rows[i];
}

void ShaderProgram::DrawSprite(GraphicsDevice& device, uint32_t indexCount, uint32_t vertexCount,
                               const Mat4& transform, Vec4 colour, const Texture* texture, int32_t flip,
                               int32_t frame, const UVData* uvData, float parameter) {
    device.UseProgram(program);
    if (hasUV) {
        UVRect uv0, uv1;
        SpriteUV(texture, frame, flip, uvData, uv0, uv1);
        device.BindTexture(0, TextureView(texture), clampSampler);
        if (texture && texture->layerCount == 2 && texture->second)
            device.BindTexture(1, TextureView(texture->second.get()), clampSampler);
        WriteUV(uv.uv0, uv0);
        WriteUV(uv.uv1, uv1);
    }
    device.SetRasterState(flip == FlipRasterizer ? RasterState::Mirrored : RasterState::Normal);
    constants.colour = colour;
    WriteTransform(constants, transform);
    // A sprite carries one parameter; the others belong to composition passes.
    constants.param0.f = parameter;
    constants.param1 = 0;
    constants.param2 = 0;
    device.SetConstants(constants, hasUV ? &uv : nullptr);
    device.Draw(indexCount, vertexCount);
}

void ShaderProgram::DrawLight(GraphicsDevice& device, uint32_t indexCount, uint32_t vertexCount,
                              const Mat4& transform, Vec4 colour, const Texture* texture) {
    device.UseProgram(program);
    if (hasUV) {
        device.BindTexture(0, TextureView(texture), clampSampler);
        // Lights use frame 0 and are never flipped.
        WriteUV(uv.uv0, FrameRect(texture, 0));
        WriteUV(uv.uv1, UVRect{});
    }
    device.SetRasterState(RasterState::Normal);
    constants.colour = colour;
    WriteTransform(constants, transform);
    constants.param0.f = 0;
    device.SetConstants(constants, hasUV ? &uv : nullptr);
    device.Draw(indexCount, vertexCount);
}

// The param fields aren't written here, so they go out as last set on this program; a pass that
// uses them sets them first. The textures array must hold at least textureCount handles.
void ShaderProgram::DrawFullscreen(GraphicsDevice& device, const Mat4& transform, Vec4 colour,
                                   const uint32_t* textures, int textureCount, UVRect uv0) {
    device.UseProgram(program);
    for (int i = 0; i < textureCount; ++i)
        device.BindTexture(i, textures[i], clampSampler);
    device.SetRasterState(RasterState::Normal);
    constants.colour = colour;
    WriteTransform(constants, transform);
    WriteUV(uv.uv0, uv0);
    WriteUV(uv.uv1, UVRect{});
    device.SetConstants(constants, hasUV ? &uv : nullptr);
    device.Draw(6, 4);
}
