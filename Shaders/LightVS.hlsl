// The light quad goes straight to the first light viewport, where the GLSL
// side's geometry stage puts it: a quarter-resolution light map that the merge
// upsamples.
TRANSFORM_VERTEX_MAIN
