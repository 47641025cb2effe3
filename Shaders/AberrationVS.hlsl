VertexOut main(VertexIn v) { return TransformVertex(v); }
