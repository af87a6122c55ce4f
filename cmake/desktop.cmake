# The desktop platform (SDL2 window, OpenGL ES 2, OpenAL), for the game and for offscreen screenshots.
# Built only where SDL2 and GLESv2 are found; everything else builds without them.
find_package(SDL2 CONFIG QUIET)
find_library(GLESV2_LIBRARY GLESv2)
find_package(OpenAL QUIET)

# tools/play.sh looks for this file to know whether the desktop game is configured.
set(DESKTOP_MARKER ${CMAKE_BINARY_DIR}/desktop-game.enabled)
if(NOT SDL2_FOUND OR NOT GLESV2_LIBRARY)
  message(STATUS "SDL2 or GLESv2 not found: no desktop game, no screenshots")
  file(REMOVE ${DESKTOP_MARKER})
  return()
endif()
file(WRITE ${DESKTOP_MARKER} "arrowstand\n")

# Drawing through OpenGL ES 2 (a desktop's GL, a browser's WebGL).
arrowstand_module(platform_gl DIRS engine/platform/gl LINKS engine_render ${GLESV2_LIBRARY})

# Sound through OpenAL; without it the null device plays.
arrowstand_module(platform_openal DIRS engine/platform/openal LINKS engine_audio)
if(OPENAL_FOUND)
  target_include_directories(platform_openal PUBLIC ${OPENAL_INCLUDE_DIR})
  target_link_libraries(platform_openal PUBLIC ${OPENAL_LIBRARY})
  target_compile_definitions(platform_openal PRIVATE ARROWSTAND_HAS_OPENAL=1)
endif()

arrowstand_module(platform_desktop DIRS engine/platform/desktop
  LINKS platform_headless platform_gl platform_openal engine_input engine_render)
if(TARGET SDL2::SDL2)
  target_link_libraries(platform_desktop PUBLIC SDL2::SDL2)
else()
  target_include_directories(platform_desktop PUBLIC ${SDL2_INCLUDE_DIRS})
  target_link_libraries(platform_desktop PUBLIC ${SDL2_LIBRARIES})
endif()
target_compile_definitions(platform_desktop PUBLIC ARROWSTAND_HAS_DESKTOP=1)
