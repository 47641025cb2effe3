# imagegen paints every image the texture list names, plus the window icon, into the game folder.
# The list (authored, Assets/Json/TextureList.json) decides which files exist; reading it here
# gives the build the exact output set, so a changed or removed entry rebuilds correctly.
file(GLOB IMAGEGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/imagegen/*.cpp)
add_executable(imagegen ${IMAGEGEN_SOURCES})
target_include_directories(imagegen SYSTEM PRIVATE /usr/include/stb)
find_package(ZLIB REQUIRED)
target_link_libraries(imagegen PRIVATE PkgConfig::FREETYPE ZLIB::ZLIB Threads::Threads)
# The images must come out fast even in a debug build of everything else.
target_compile_options(imagegen PRIVATE -O2)

set(IMAGEGEN_LIST ${PROJECT_SOURCE_DIR}/Assets/Json/TextureList.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${IMAGEGEN_LIST})
file(READ ${IMAGEGEN_LIST} IMAGEGEN_JSON)
string(JSON IMAGEGEN_COUNT ERROR_VARIABLE IMAGEGEN_ERROR LENGTH "${IMAGEGEN_JSON}" textures)
if(IMAGEGEN_ERROR)
  message(FATAL_ERROR "${IMAGEGEN_LIST}: ${IMAGEGEN_ERROR}")
endif()
set(IMAGEGEN_OUTPUTS ${VARNHOLD_GAME_DIR}/icon.ico)
math(EXPR IMAGEGEN_LAST "${IMAGEGEN_COUNT} - 1")
foreach(i RANGE ${IMAGEGEN_LAST})
  string(JSON path GET "${IMAGEGEN_JSON}" textures ${i} path)
  # The characters' atlas pages come from the skeleton tool (skeleton.cmake), the
  # level thumbnails from the rooms (thumbnails.cmake).
  if(NOT path MATCHES "^Assets/Spine/" AND NOT path MATCHES "/ThumbLevel[0-9]+\\.png$")
    list(APPEND IMAGEGEN_OUTPUTS "${VARNHOLD_GAME_DIR}/${path}")
  endif()
endforeach()

add_custom_command(OUTPUT ${IMAGEGEN_OUTPUTS}
  COMMAND imagegen ${IMAGEGEN_LIST} ${VARNHOLD_GAME_DIR}
  DEPENDS imagegen ${IMAGEGEN_LIST}
  COMMENT "Painting ${IMAGEGEN_COUNT} textures and the icon"
  VERBATIM)
list(APPEND VARNHOLD_GENERATED ${IMAGEGEN_OUTPUTS})
