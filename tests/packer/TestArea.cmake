# packer_tests: the fixture game (units, descriptor, packed container) and a
# tiny unit list whose generated table the unit-table test checks.
target_link_libraries(${area_target} PRIVATE fixture_game)
trv2_add_unit_table(${area_target} ${CMAKE_CURRENT_LIST_DIR}/tiny_units.list TABLE g_TinyUnitTable)
target_compile_definitions(${area_target} PRIVATE TRV2_PACKER_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}")
