# The files area reaches the game header of the world (a pending upward call):
# the header is pulled in on the first pass over the libraries.
target_link_options(${area_target} PRIVATE -Wl,--undefined=g_GameHeader)
# The command tests run the built trv2-script.
add_dependencies(${area_target} trv2-script)
target_compile_definitions(${area_target} PRIVATE TRV2_SCRIPT_PATH="$<TARGET_FILE:trv2-script>")
