// Passes the vertex through the runner's world-view-projection matrix; the
// texture coordinate and colour go to the fragment stage unchanged.
out vec2 v_texcoord;
out vec4 v_colour;

void main() {
    gl_Position = fw_Matrices[FW_MATRIX_WORLD_VIEW_PROJECTION] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_texcoord = in_TextureCoord;
}
