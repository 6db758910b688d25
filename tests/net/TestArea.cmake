# The start test runs the built trv2-script.
add_dependencies(${area_target} trv2-script)
target_compile_definitions(${area_target} PRIVATE TRV2_SCRIPT_PATH="$<TARGET_FILE:trv2-script>")
