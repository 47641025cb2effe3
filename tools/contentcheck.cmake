# The content checker: loads every level, prefab, texture and sound name the
# content uses and fails on anything missing. The tests run it on the game folder.
varnhold_tool(contentcheck ${CMAKE_CURRENT_SOURCE_DIR}/contentcheck/main.cpp)
