#version 330 core
// One direction of a 9-tap Gaussian; param2 0 horizontal, 1 vertical.
uniform sampler2D tex0;
in vec2 vScreen;
out vec4 outColour;
void main() {
    const float w[5] = float[](0.2270270, 0.1945946, 0.1216216, 0.0540541, 0.0162162);
    vec2 step = param2 == 0 ? vec2(param0, 0.0) : vec2(0.0, param1);
    vec4 sum = texture(tex0, vScreen) * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(tex0, vScreen + step * float(i)) * w[i];
        sum += texture(tex0, vScreen - step * float(i)) * w[i];
    }
    outColour = vec4(sum.rgb * colour.rgb, 1.0);
}
