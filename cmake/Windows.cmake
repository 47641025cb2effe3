# What the Windows build takes in place of the Linux libraries. Everything is
# linked statically (the C and C++ runtimes, winpthreads, zlib), so the game's
# folder runs on Windows as it is. The system's own DLLs are the only ones it
# needs: Direct3D 11, DXGI, the shader compiler, XInput and XAudio2 (the last
# two and the compiler loaded by name at run time).
#
# What Debian does not ship for mingw is left out, each with a line of its own
# when the game meets it: zstd-compressed map layers, FLAC sounds, and the
# debug overlay (Dear ImGui). Coroutines run on Win32 fibers instead of
# Boost.Context, sounds are decoded by our WAV reader and stb_vorbis instead of
# libsndfile.
set(VARNHOLD_WINDOWS ON)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00 VARNHOLD_NO_ZSTD)
add_link_options(-static -static-libgcc -static-libstdc++)

find_library(VARNHOLD_ZLIB NAMES libz.a REQUIRED)
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${VARNHOLD_ZLIB})

# Sources that only the Linux build uses (their Windows counterparts sit in
# platform/win32, d3d11 and xaudio2, and in the *Unavailable.cpp files).
set(VARNHOLD_LINUX_ONLY_SOURCES
  "/platform/(sdl|gl|boost)/" "/platform/al/(AlSoundBackend|SoundFile)\\.cpp$"
  "/platform/(XdgFolders|RunEnvironment|AtomicFile)\\.cpp$"
  "/settings/ImGUISystem\\.cpp$" "/scenes/DebugWindows\\.cpp$")

# The header-only libraries come from Debian's own packages (RapidJSON, the stb
# headers); only their folders are put on the cross compiler's path, never the
# host's /usr/include as a whole.
set(VARNHOLD_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VARNHOLD_HOST_HEADERS})
foreach(folder rapidjson stb)
  file(CREATE_LINK /usr/include/${folder} ${VARNHOLD_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
