# The store's tests load the stand-in client library (and a build of it that
# lacks two entry points) from folders of their own.
add_dependencies(${area_target} dedov_api dedov_api_partial)
target_compile_definitions(${area_target} PRIVATE
  DEDOV_LOCAL_LIBRARY="$<TARGET_FILE:dedov_api>"
  DEDOV_LOCAL_PARTIAL_LIBRARY="$<TARGET_FILE:dedov_api_partial>")
