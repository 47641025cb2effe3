#version 330 core
out vec4 outColour;
void main() { outColour = colour; }
