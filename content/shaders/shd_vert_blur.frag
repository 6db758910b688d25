// A vertical 9-tap Gaussian blur: the texels "blurSize" apart in texture
// coordinates, weighted by a Gaussian of deviation "sigma" (in taps) and
// normalised, tinted by the vertex colour.
in vec2 v_texcoord;
in vec4 v_colour;
out vec4 fragColour;

uniform float sigma;
uniform float blurSize;

void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float weight = exp(-float(i * i) / (2.0 * sigma * sigma));
        sum += texture(fw_BaseTexture, v_texcoord + vec2(0.0, float(i) * blurSize)) * weight;
        total += weight;
    }
    fragColour = sum / total * v_colour;
}
