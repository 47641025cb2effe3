// One quad per instance; the game draws a single instance at the origin, as
// the GLSL side reads it.
VertexOut main(VertexIn v) { return TransformVertex(v); }
