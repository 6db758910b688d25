// A horizontal 9-tap Gaussian blur: the texels "blurSize" apart in texture
// coordinates, weighted by a Gaussian of deviation "sigma" (in taps, weights
// from the vertex stage), tinted by the vertex colour.
in vec2 v_texcoord;
in vec4 v_colour;
flat in float v_centreWeight;
flat in vec4 v_sideWeights;
out vec4 fragColour;

uniform float blurSize;

void main() {
    vec2 step = vec2(blurSize, 0.0);
    vec4 sum = texture(fw_BaseTexture, v_texcoord) * v_centreWeight;
    for (int i = 1; i <= 4; ++i) {
        vec2 offset = step * float(i);
        sum += (texture(fw_BaseTexture, v_texcoord - offset) + texture(fw_BaseTexture, v_texcoord + offset)) *
               v_sideWeights[i - 1];
    }
    fragColour = sum * v_colour;
}
