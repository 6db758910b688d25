# The command tests run the built trv2-script.
add_dependencies(${area_target} trv2-script)
target_compile_definitions(${area_target} PRIVATE TRV2_SCRIPT_PATH="$<TARGET_FILE:trv2-script>")
# The profiler's text report is compared with a golden file.
target_compile_definitions(${area_target} PRIVATE TRV2_PROFILER_GOLDEN="${area_dir}/golden/profile_report.txt")
# The external call tests load a small shared library from a game folder of
# their own.
add_library(exttest MODULE ${CMAKE_CURRENT_LIST_DIR}/extlib/ExternalTestLibrary.cpp)
set_target_properties(exttest PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/extlib)
add_dependencies(${area_target} exttest)
target_compile_definitions(${area_target} PRIVATE TRV2_EXTTEST_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/extlib/")
