# The generated assets: every SVG under assets/art rasterised at its own size and packed into
# one atlas (atlas.png + atlas.txt), the font baked into a texture (font.png + font.txt), and the
# sounds. All of it lands in ${CMAKE_BINARY_DIR}/assets-generated, which the game reads after the
# source assets.
set(ASSETS_GENERATED ${CMAKE_BINARY_DIR}/assets-generated)
set(ASSETS_RASTER ${CMAKE_BINARY_DIR}/assets-raster)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# The packer and the font baker run on the build machine, also when the game itself is
# cross-compiled (the browser build): then they are compiled by the machine's own compiler.
# arrowstand_asset_tool(NAME) makes tools/NAME.cpp and sets NAME_EXE to what runs it.
if(CMAKE_CROSSCOMPILING)
  find_program(ARROWSTAND_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
else()
  find_package(ZLIB REQUIRED)
endif()
function(arrowstand_asset_tool name)
  set(source ${CMAKE_SOURCE_DIR}/tools/${name}.cpp)
  if(CMAKE_CROSSCOMPILING)
    set(exe ${CMAKE_BINARY_DIR}/host/${name})
    add_custom_command(OUTPUT ${exe}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${ARROWSTAND_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} -isystem /usr/include/stb ${source} -lz
              -o ${exe}
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/tools/png_write.h
      COMMENT "Building ${name} for this machine" VERBATIM)
  else()
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE arrowstand_stb ZLIB::ZLIB)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -O2)
    set(exe ${name})
  endif()
  set(${name}_EXE ${exe} PARENT_SCOPE)
endfunction()
arrowstand_asset_tool(atlas_pack)
arrowstand_asset_tool(font_bake)

file(GLOB_RECURSE ART_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*.svg)
list(SORT ART_SVGS)
set(ART_PNGS)
set(ART_LIST "")
foreach(svg ${ART_SVGS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets/art ${svg})
  string(REGEX REPLACE "\\.svg$" "" name "${rel}")
  if(name MATCHES "[ \t]")
    message(FATAL_ERROR "art file names may not contain blanks: ${rel}")
  endif()
  set(png ${ASSETS_RASTER}/${name}.png)
  get_filename_component(dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising ${rel}" VERBATIM)
  list(APPEND ART_PNGS ${png})
  string(APPEND ART_LIST "${name} ${png}\n")
endforeach()

set(ART_LIST_FILE ${ASSETS_RASTER}/sprites.list)
file(WRITE ${ART_LIST_FILE}.new "${ART_LIST}")
file(COPY_FILE ${ART_LIST_FILE}.new ${ART_LIST_FILE} ONLY_IF_DIFFERENT)

add_custom_command(OUTPUT ${ASSETS_GENERATED}/atlas.png ${ASSETS_GENERATED}/atlas.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ASSETS_GENERATED}
  COMMAND ${atlas_pack_EXE} ${ART_LIST_FILE} ${ASSETS_GENERATED}/atlas.png ${ASSETS_GENERATED}/atlas.txt
  DEPENDS ${atlas_pack_EXE} ${ART_PNGS} ${ART_LIST_FILE}
  COMMENT "Packing the sprite atlas" VERBATIM)

# The font, baked into a texture here so that the game never rasterises it when it starts.
set(FONT_TTF ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf)
add_custom_command(OUTPUT ${ASSETS_GENERATED}/font.png ${ASSETS_GENERATED}/font.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ASSETS_GENERATED}
  COMMAND ${font_bake_EXE} ${FONT_TTF} ${ASSETS_GENERATED}/font.png ${ASSETS_GENERATED}/font.txt
  DEPENDS ${font_bake_EXE} ${FONT_TTF}
  COMMENT "Baking the font" VERBATIM)
set(GENERATED_ASSET_FILES ${ASSETS_GENERATED}/atlas.png ${ASSETS_GENERATED}/atlas.txt
  ${ASSETS_GENERATED}/font.png ${ASSETS_GENERATED}/font.txt)

# The sounds come from a script of their own: tools/make-sounds.sh OUTPUT_DIR.
set(MAKE_SOUNDS ${CMAKE_SOURCE_DIR}/tools/make-sounds.sh)
if(EXISTS ${MAKE_SOUNDS})
  set(SOUNDS_STAMP ${CMAKE_BINARY_DIR}/assets-raster/sounds.stamp)
  add_custom_command(OUTPUT ${SOUNDS_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ASSETS_GENERATED}/sounds
    COMMAND ${MAKE_SOUNDS} ${ASSETS_GENERATED}/sounds
    COMMAND ${CMAKE_COMMAND} -E touch ${SOUNDS_STAMP}
    DEPENDS ${MAKE_SOUNDS}
    COMMENT "Making the sounds" VERBATIM)
  list(APPEND GENERATED_ASSET_FILES ${SOUNDS_STAMP})
endif()

# Every program of the game reads them, so arrowstand_link_modules makes them first.
add_custom_target(arrowstand_assets ALL DEPENDS ${GENERATED_ASSET_FILES})
