// One quad per instance; the game draws a single instance at the origin, as
// the GLSL side reads it.
TRANSFORM_VERTEX_MAIN
