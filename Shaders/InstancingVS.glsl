#version 330 core
// One quad per instance, offset by the instance position.
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec2 inTexCoord;
layout(location = 3) in vec3 inInstancePos;
out vec2 vUV0;
void main() {
    vec4 p = vec4(inPosition + inInstancePos, 1.0) * transform;
    gl_Position = vec4(p.xy, 0.5, p.w);
    vUV0 = (vec4(inTexCoord, 0.0, 1.0) * uv0).xy;
}
