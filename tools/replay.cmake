# The replay tool: plays a replay file through the whole game and says whether
# it met its expectation, or records one from the game's window.
add_executable(replay ${CMAKE_CURRENT_SOURCE_DIR}/replay/main.cpp)
target_link_libraries(replay PRIVATE varnhold_lib)
set_target_properties(replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin)
# Built with the content, so the tests always find it.
set(REPLAY_STAMP ${CMAKE_BINARY_DIR}/replay.stamp)
add_custom_command(OUTPUT ${REPLAY_STAMP}
  COMMAND ${CMAKE_COMMAND} -E touch ${REPLAY_STAMP}
  DEPENDS replay)
list(APPEND VARNHOLD_GENERATED ${REPLAY_STAMP})
