#version 330 core
uniform sampler2D tex0;
in vec2 vUV0;
out vec4 outColour;
void main() { outColour = texture(tex0, vUV0) * colour; }
