# The four sprite fonts, baked from Debian's font packages at build time.
add_executable(fontbake ${CMAKE_CURRENT_LIST_DIR}/fontbake.cpp)
target_link_libraries(fontbake PRIVATE PkgConfig::FREETYPE)

set(VARNHOLD_SANS /usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf)
set(VARNHOLD_HAND /usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf)
set(VARNHOLD_FONTS
  "asap|${VARNHOLD_SANS}|32"
  "asap72|${VARNHOLD_SANS}|72"
  "journalWritting72|${VARNHOLD_HAND}|72"
  "journalWritting48c|${VARNHOLD_HAND}|48")
foreach(entry ${VARNHOLD_FONTS})
  string(REPLACE "|" ";" parts ${entry})
  list(GET parts 0 font_name)
  list(GET parts 1 font_file)
  list(GET parts 2 font_size)
  set(font_out ${VARNHOLD_GAME_DIR}/Assets/Fonts/${font_name}.spritefont)
  add_custom_command(OUTPUT ${font_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNHOLD_GAME_DIR}/Assets/Fonts
    COMMAND fontbake ${font_file} ${font_size} ${font_out}
    DEPENDS fontbake ${font_file}
    COMMENT "Baking font ${font_name}")
  list(APPEND VARNHOLD_GENERATED ${font_out})
endforeach()
