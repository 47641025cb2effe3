#pragma once
// Improved Perlin gradient noise in two dimensions, roughly within -1 to 1.
float Noise2D(float x, float y, float frequency);
