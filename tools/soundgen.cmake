# soundgen synthesises every sound file the sound catalogue names into the game folder.
# The catalogue (authored, Assets/Json/AudioList.json) decides which files the build
# expects; soundgen refuses a name it has no recipe for.
file(GLOB SOUNDGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/*.cpp)
add_executable(soundgen ${SOUNDGEN_SOURCES})
target_link_libraries(soundgen PRIVATE PkgConfig::SNDFILE Threads::Threads)
# Seconds of music must come out fast even in a debug build of everything else.
target_compile_options(soundgen PRIVATE -O2)

set(SOUNDGEN_LIST ${PROJECT_SOURCE_DIR}/Assets/Json/AudioList.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SOUNDGEN_LIST})
file(READ ${SOUNDGEN_LIST} SOUNDGEN_JSON)
string(JSON SOUNDGEN_COUNT ERROR_VARIABLE SOUNDGEN_ERROR LENGTH "${SOUNDGEN_JSON}")
if(SOUNDGEN_ERROR)
  message(FATAL_ERROR "${SOUNDGEN_LIST}: ${SOUNDGEN_ERROR}")
endif()
set(SOUNDGEN_FILES "")
math(EXPR SOUNDGEN_LAST "${SOUNDGEN_COUNT} - 1")
foreach(i RANGE ${SOUNDGEN_LAST})
  string(JSON name MEMBER "${SOUNDGEN_JSON}" ${i})
  string(JSON paths LENGTH "${SOUNDGEN_JSON}" ${name} Path)
  math(EXPR last "${paths} - 1")
  foreach(j RANGE ${last})
    string(JSON path GET "${SOUNDGEN_JSON}" ${name} Path ${j})
    list(APPEND SOUNDGEN_FILES ${path})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES SOUNDGEN_FILES)
list(TRANSFORM SOUNDGEN_FILES PREPEND ${VARNHOLD_GAME_DIR}/ OUTPUT_VARIABLE SOUNDGEN_OUTPUTS)
list(LENGTH SOUNDGEN_FILES SOUNDGEN_FILE_COUNT)

add_custom_command(OUTPUT ${SOUNDGEN_OUTPUTS}
  COMMAND soundgen ${VARNHOLD_GAME_DIR} ${SOUNDGEN_FILES}
  DEPENDS soundgen ${SOUNDGEN_LIST}
  COMMENT "Synthesising ${SOUNDGEN_FILE_COUNT} sound files"
  VERBATIM)
list(APPEND VARNHOLD_GENERATED ${SOUNDGEN_OUTPUTS})
