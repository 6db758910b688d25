# The files area reaches the game header of the world (a pending upward call):
# the header is pulled in on the first pass over the libraries.
target_link_options(${area_target} PRIVATE -Wl,--undefined=g_GameHeader)
