# Build-time generation from the packer's inputs.
#
# trv2_add_unit_table(<target> <unit-list> [TABLE <symbol>])
#   Generates, from the unit list, the C++ unit table
#     const ScriptTableEntry <symbol>[];  const int32_t <symbol>Count;
#   (default symbol g_CompiledUnitTable) and adds it to <target>'s sources.
#   The units themselves are defined by the target's own sources.
#
# trv2_pack_container(<name> MANIFEST <manifest.json> OUTPUT <container> [UNITS <unit-list>])
#   Packs the container at build time (custom target <name>); it is packed
#   again whenever the manifest, the unit list or a page image changes.

function(trv2_add_unit_table target list)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "TABLE" "")
  if(NOT ARG_TABLE)
    set(ARG_TABLE g_CompiledUnitTable)
  endif()
  get_filename_component(list_path ${list} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_TABLE}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND trv2-pack units ${list_path} ${out} ${ARG_TABLE}
    DEPENDS ${list_path} trv2-pack
    COMMENT "Generating the unit table ${ARG_TABLE} from ${list}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

function(trv2_pack_container name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MANIFEST;OUTPUT;UNITS" "")
  if(NOT ARG_MANIFEST OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "trv2_pack_container(${name}): MANIFEST and OUTPUT are required")
  endif()
  get_filename_component(manifest ${ARG_MANIFEST} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${ARG_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(units_args "")
  set(units_depends "")
  if(ARG_UNITS)
    get_filename_component(units ${ARG_UNITS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(units_args --units ${units})
    set(units_depends ${units})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND trv2-pack pack ${manifest} ${output} ${units_args} --depfile ${output}.d
    DEPENDS ${manifest} ${units_depends} trv2-pack
    DEPFILE ${output}.d
    COMMENT "Packing ${name} from ${ARG_MANIFEST}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${output})
endfunction()

# A small game for tests and benchmarks: a static library NAME of its compiled
# units (units.cpp, units.list -> TABLE) linking LINK, and its container packed
# from manifest.json into CONTAINER; a target that links NAME gets the
# container packed first and its path as the macro DEFINE.
function(trv2_add_packed_game name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LINK;TABLE;CONTAINER;DEFINE" "")
  add_library(${name} STATIC units.cpp)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  trv2_add_unit_table(${name} units.list TABLE ${ARG_TABLE})
  set(container ${CMAKE_CURRENT_BINARY_DIR}/${ARG_CONTAINER})
  trv2_pack_container(${name}_container MANIFEST manifest.json OUTPUT ${container})
  add_dependencies(${name} ${name}_container)
  target_compile_definitions(${name} INTERFACE ${ARG_DEFINE}="${container}")
endfunction()
