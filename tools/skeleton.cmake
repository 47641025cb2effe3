# skeleton paints and rigs the player and its clone: Spine 3.8 JSON, atlas and
# atlas page for each, written under Assets/Spine in the game folder.
file(GLOB SKELETON_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/skeleton/*.cpp)
add_executable(skeleton ${SKELETON_SOURCES})
target_include_directories(skeleton SYSTEM PRIVATE /usr/include/stb)
target_compile_options(skeleton PRIVATE -O2)

set(SKELETON_DIR ${VARNHOLD_GAME_DIR}/Assets/Spine)
set(SKELETON_OUTPUTS)
foreach(who Player/player Clone/clone)
  foreach(ext json atlas png)
    list(APPEND SKELETON_OUTPUTS ${SKELETON_DIR}/${who}.${ext})
  endforeach()
endforeach()

add_custom_command(OUTPUT ${SKELETON_OUTPUTS}
  COMMAND skeleton ${SKELETON_DIR}
  DEPENDS skeleton
  COMMENT "Rigging the player and the clone"
  VERBATIM)
list(APPEND VARNHOLD_GENERATED ${SKELETON_OUTPUTS})
