// Passes the vertex through the runner's world-view-projection matrix, and
// works out the blur's normalised Gaussian weights once per vertex: the centre
// tap's and those of the taps 1 to 4 away on either side.
out vec2 v_texcoord;
out vec4 v_colour;
flat out float v_centreWeight;
flat out vec4 v_sideWeights;

uniform float sigma;

void main() {
    gl_Position = fw_Matrices[FW_MATRIX_WORLD_VIEW_PROJECTION] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_texcoord = in_TextureCoord;
    float spread = 2.0 * sigma * sigma;
    vec4 distances = vec4(1.0, 4.0, 9.0, 16.0);
    vec4 sides = exp(-distances / spread);
    float total = 1.0 + 2.0 * (sides.x + sides.y + sides.z + sides.w);
    v_centreWeight = 1.0 / total;
    v_sideWeights = sides / total;
}
