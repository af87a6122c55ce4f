# The desktop game (SDL2 window, OpenGL ES 2, OpenAL) and offscreen screenshots for the runner.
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

file(GLOB_RECURSE DESKTOP_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/engine/platform/desktop/*.cpp ${CMAKE_SOURCE_DIR}/engine/platform/gl/*.cpp)
add_library(arrowstand_desktop OBJECT ${DESKTOP_SOURCES})
target_link_libraries(arrowstand_desktop PUBLIC arrowstand_options ${GLESV2_LIBRARY})
if(TARGET SDL2::SDL2)
  target_link_libraries(arrowstand_desktop PUBLIC SDL2::SDL2)
else()
  target_include_directories(arrowstand_desktop PUBLIC ${SDL2_INCLUDE_DIRS})
  target_link_libraries(arrowstand_desktop PUBLIC ${SDL2_LIBRARIES})
endif()
if(OPENAL_FOUND)
  target_include_directories(arrowstand_desktop PUBLIC ${OPENAL_INCLUDE_DIR})
  target_link_libraries(arrowstand_desktop PUBLIC ${OPENAL_LIBRARY})
  target_compile_definitions(arrowstand_desktop PUBLIC ARROWSTAND_HAS_OPENAL=1)
endif()
target_compile_definitions(arrowstand_desktop PUBLIC ARROWSTAND_HAS_DESKTOP=1)

add_executable(arrowstand ${CMAKE_SOURCE_DIR}/app/game/main.cpp)
target_link_libraries(arrowstand PRIVATE arrowstand_all arrowstand_desktop)

# The headless runner draws screenshots through the offscreen driver.
target_link_libraries(arrowstand-runner PRIVATE arrowstand_desktop)
