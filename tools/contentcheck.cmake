# The content checker: loads every level, prefab, texture and sound name the
# content uses and fails on anything missing. The tests run it on the game folder.
add_executable(contentcheck ${CMAKE_CURRENT_SOURCE_DIR}/contentcheck/main.cpp)
target_link_libraries(contentcheck PRIVATE varnhold_lib)
if(VARNHOLD_SANITIZE) # a loader runner: instrumented like the library it links
  target_compile_options(contentcheck PRIVATE ${VARNHOLD_SANITIZE_FLAGS} -O0)
  target_link_options(contentcheck PRIVATE ${VARNHOLD_SANITIZE_FLAGS})
endif()
set_target_properties(contentcheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin)
# Built with the content, so the tests always find it.
set(CONTENTCHECK_STAMP ${CMAKE_BINARY_DIR}/contentcheck.stamp)
add_custom_command(OUTPUT ${CONTENTCHECK_STAMP}
  COMMAND ${CMAKE_COMMAND} -E touch ${CONTENTCHECK_STAMP}
  DEPENDS contentcheck)
list(APPEND VARNHOLD_GENERATED ${CONTENTCHECK_STAMP})
