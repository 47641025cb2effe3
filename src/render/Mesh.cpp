/*
 * Forwards binding and vertex uploads to the owning device; without one the upload is skipped but
 * vertexCount still changes.
 */
#include "render/Mesh.h"
#include "platform/GraphicsDevice.h"

void Mesh::Bind() const {
    if (device)
        device->BindMesh(*this);
}

void Mesh::Update(const VertexPCT* vertices, uint32_t count) {
    if (count > capacity)
        count = capacity;
    if (device && vertexBuffer)
        device->UpdateBuffer(vertexBuffer, vertices, count * static_cast<uint32_t>(sizeof(VertexPCT)));
    vertexCount = count;
}
