// Scanlines over a copy of the frame: every other row darker, a bright band
// rolling down the picture with "time" and a faint flicker driven by "time2".
// The copy replaces what lies under it, so the texture's own alpha is kept.
in vec2 v_texcoord;
in vec4 v_colour;
out vec4 fragColour;

uniform float time;
uniform float time2;

void main() {
    vec4 texel = texture(fw_BaseTexture, v_texcoord);
    float line = mod(floor(gl_FragCoord.y), 2.0) == 1.0 ? 0.8 : 1.0;
    float distance = fract(v_texcoord.y - time * 0.25) - 0.5;
    float band = 1.0 + 0.08 * exp(-distance * distance * 200.0);
    float flicker = 1.0 + 0.02 * sin(time2);
    fragColour = vec4(clamp(texel.rgb * line * band * flicker, 0.0, 1.0), texel.a);
}
