#pragma once
// Vertex formats and the mesh record. The buffers are device handles (0 = none);
// the device that made them draws them.
#include <cstdint>

class GraphicsDevice;

struct VertexPT {
    float position[3];
    float uv[2];
};
static_assert(sizeof(VertexPT) == 20);

struct VertexPCT {
    float position[3];
    float colour[4]; // RGBA
    float uv[2];
};
static_assert(sizeof(VertexPCT) == 36);

enum class Topology : uint32_t { TriangleList, TriangleStrip, LineList, LineStrip };

struct Mesh {
    uint32_t vertexBuffer = 0; // device handle; 0 when creation failed
    uint32_t indexBuffer = 0;  // 0: drawn without indices
    uint32_t stride = sizeof(VertexPT);
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;   // 0 means draw vertexCount vertices
    uint32_t capacity = 0;     // vertices the vertex buffer holds
    Topology topology = Topology::TriangleList;
    GraphicsDevice* device = nullptr; // the device owning the buffers

    // Makes this mesh the one the next draw reads.
    void Bind() const;
    // Rewrites a dynamic VertexPCT mesh (whole buffer discarded); count is clamped to
    // the capacity.
    void Update(const VertexPCT* vertices, uint32_t count);
};
