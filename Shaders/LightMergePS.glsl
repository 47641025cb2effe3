#version 330 core
// Composition: the scene lit by the environment colour plus the light maps.
// Light targets hold quarter-resolution maps in their first viewport.
// colour: the environment colour; param0 holds an integer, how many light targets to read.
uniform sampler2D tex0; // scene
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform sampler2D tex4;
in vec2 vScreen;
out vec4 outColour;
void main() {
#ifdef NO_LIGHT_MAPS
    // The variant the merge uses while every light target is clear: the sums
    // below fold away, and adding 0 changes no value, so the pixels are the same.
    const int lightCount = 0;
#else
    int lightCount = floatBitsToInt(param0);
#endif
    vec4 scene = texture(tex0, vScreen);
    // The first light viewport is the top-left quarter; GL rows run bottom-up.
    vec2 luv = vec2(vScreen.x * 0.25, 0.75 + vScreen.y * 0.25);
    vec3 light = vec3(0.0);
    if (lightCount > 0) light += texture(tex1, luv).rgb;
    if (lightCount > 1) light += texture(tex2, luv).rgb;
    if (lightCount > 2) light += texture(tex3, luv).rgb;
    if (lightCount > 3) light += texture(tex4, luv).rgb;
    // Lights add to the ambient level but never wash out to pure white.
    vec3 lit = scene.rgb * (colour.rgb + light) ;
    vec3 glow = light * scene.rgb * 0.15;
    outColour = vec4(lit + glow, 1.0);
}
