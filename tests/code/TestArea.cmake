# The command tests run the built trv2-script.
add_dependencies(${area_target} trv2-script)
target_compile_definitions(${area_target} PRIVATE TRV2_SCRIPT_PATH="$<TARGET_FILE:trv2-script>")
# The profiler's text report is compared with a golden file.
target_compile_definitions(${area_target} PRIVATE TRV2_PROFILER_GOLDEN="${area_dir}/golden/profile_report.txt")
