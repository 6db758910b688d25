// A rippling copy: the texture coordinate is displaced by a cosine along u and
// then a sine along v, the red channel dropped and the alpha set by "alpha".
in vec2 v_texcoord;
in vec4 v_colour;
out vec4 fragColour;

uniform float time;
uniform float wave_amount;
uniform float wave_distortion;
uniform float wave_speed;
uniform float alpha;

void main() {
    float phase = time * wave_speed;
    float u = v_texcoord.x + cos(v_texcoord.y * wave_amount + phase) / wave_distortion;
    float v = v_texcoord.y + sin(u * wave_amount + phase) / wave_distortion;
    vec4 texel = texture(fw_BaseTexture, vec2(u, v));
    fragColour = vec4(0.001, texel.g, texel.b, alpha);
}
