# The store's tests load the stand-in client library (and a build of it that
# lacks two entry points) from folders of their own.
add_dependencies(${area_target} dedov_api dedov_api_partial)
target_compile_definitions(${area_target} PRIVATE
  DEDOV_LOCAL_LIBRARY="$<TARGET_FILE:dedov_api>"
  DEDOV_LOCAL_PARTIAL_LIBRARY="$<TARGET_FILE:dedov_api_partial>")
# A game whose one object uploads to and downloads "trvscores", as a program of
# its own: the test copies it beside the stand-in library and runs it.
add_executable(store-fixture-runner ${CMAKE_CURRENT_LIST_DIR}/fixture/units.cpp)
target_link_libraries(store-fixture-runner PRIVATE runner)
trv2_add_unit_table(store-fixture-runner ${CMAKE_CURRENT_LIST_DIR}/fixture/units.list TABLE g_ScoresUnitTable)
trv2_pack_container(store_fixture_container
  MANIFEST ${CMAKE_CURRENT_LIST_DIR}/fixture/manifest.json
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/store_fixture_data.win)
add_dependencies(${area_target} store-fixture-runner store_fixture_container)
target_compile_definitions(${area_target} PRIVATE
  TRV2_STORE_FIXTURE_RUNNER="$<TARGET_FILE:store-fixture-runner>"
  TRV2_STORE_FIXTURE_CONTAINER="${CMAKE_CURRENT_BINARY_DIR}/store_fixture_data.win")
