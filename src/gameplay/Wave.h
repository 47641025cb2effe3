#pragma once
// A water surface: a row of spring nodes drawn as a strip mesh.
#include "ecs/Component.h"
#include "render/Mesh.h"
#include <string>
#include <vector>

struct WaveNode {
    float height = 1.0f;
    float velocity = 0;
};

struct Wave : Component {
    Wave() { type = CWave; }

    Mesh* mesh = nullptr;          // the dynamic mesh "wave<NodeCount>", 2 x NodeCount vertices
    uint32_t NodeCount = 101;
    float restHeight = 1.0f;       // height the springs pull toward
    std::vector<VertexPCT> vertices; // a bottom and a top vertex per node
    std::vector<WaveNode> nodes;
    std::vector<float> leftDeltas;   // scratch for the spreading passes
    std::vector<float> rightDeltas;

    std::string MeshName() const { return "wave" + std::to_string(NodeCount); }
};
