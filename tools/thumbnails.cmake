# The level-select thumbnails, rendered from the real rooms by the game's own
# engine on an offscreen OpenGL context (no display needed). Every room, tile
# set, prefab and picture feeds them: they come last, after the rest of the
# content is in the game folder, and a changed room draws its thumbnail anew.
add_executable(thumbnails ${CMAKE_CURRENT_SOURCE_DIR}/thumbnails/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/thumbnails/StbWrite.cpp)
target_include_directories(thumbnails SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(thumbnails PRIVATE varnhold_lib)
varnhold_instrument_like_library(thumbnails)
set_target_properties(thumbnails PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin)

set(THUMBNAIL_OUTPUTS "")
foreach(n RANGE 1 21)
  list(APPEND THUMBNAIL_OUTPUTS ${VARNHOLD_GAME_DIR}/Assets/Textures/UI/LevelSelect/ThumbLevel${n}.png)
endforeach()
# Mesa's EGL driver, unloaded at exit, leaves allocations the leak checker of
# an instrumented build cannot name or suppress; they are not the game's.
add_custom_command(OUTPUT ${THUMBNAIL_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:thumbnails> ${VARNHOLD_GAME_DIR}
  DEPENDS thumbnails ${VARNHOLD_DATA_STAMP} ${VARNHOLD_GENERATED}
  COMMENT "Rendering the level-select thumbnails from the rooms"
  VERBATIM)
list(APPEND VARNHOLD_GENERATED ${THUMBNAIL_OUTPUTS})
