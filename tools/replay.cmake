# The replay tool: plays a replay file through the whole game and says whether
# it met its expectation, or records one from the game's window.
varnhold_tool(replay ${CMAKE_CURRENT_SOURCE_DIR}/replay/main.cpp)
