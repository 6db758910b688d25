// The picture in grey (Rec. 601 luminance) with film noise: every pixel moves
// by up to 6 % of full scale, from an integer hash of its position and the seed
// "randoxxx" (a new seed every frame makes the grain dance).
in vec2 v_texcoord;
in vec4 v_colour;
out vec4 fragColour;

uniform float randoxxx;

float Noise(vec2 pixel, float seed) {
    uint h = uint(pixel.x) * 1973u + uint(pixel.y) * 9277u + uint(seed * 1000.0) * 26699u;
    h = (h ^ (h >> 15u)) * 0x2c1b3c6du;
    h = (h ^ (h >> 12u)) * 0x297a2d39u;
    h ^= h >> 15u;
    return float(h & 0xFFFFu) / 65535.0;
}

void main() {
    vec4 texel = texture(fw_BaseTexture, v_texcoord) * v_colour;
    float luminance = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    float grain = (Noise(gl_FragCoord.xy, randoxxx) - 0.5) * 0.12;
    fragColour = vec4(vec3(clamp(luminance + grain, 0.0, 1.0)), texel.a);
}
