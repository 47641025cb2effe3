#version 330 core
layout(location = 0) in vec3 inPosition;
void main() {
    vec4 p = vec4(inPosition, 1.0) * transform;
    gl_Position = vec4(p.xy, 0.5, p.w);
}
