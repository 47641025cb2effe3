#pragma once
// Procedural noise for the image generator. Every function is pure: same inputs, same image.
#include <cstdint>

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float Random01(uint32_t a, uint32_t b = 0, uint32_t c = 0); // 0..1 from a hash

float GradientNoise(float x, float y, uint32_t seed); // about -1..1
float Fbm(float x, float y, int octaves, uint32_t seed); // about -1..1, gain 0.5, lacunarity 2
float Ridged(float x, float y, int octaves, uint32_t seed); // 0..1, sharp creases

// Distances to the nearest and second-nearest feature point of a jittered grid (cell size 1).
struct Cells
{
    float f1, f2;
    uint32_t id; // hash of the nearest cell, stable per stone or crack cell
};
Cells Cellular(float x, float y, uint32_t seed);

// Noise that repeats every `period` lattice cells in x and y: for tiles that must meet seamlessly.
float PeriodicNoise(float x, float y, int period, uint32_t seed);
// Fbm over a unit square that wraps: u, v in 0..1, `cells` lattice cells per side at the first octave.
float TileFbm(float u, float v, int cells, int octaves, uint32_t seed);
