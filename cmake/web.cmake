# The game in a browser page (Emscripten: WebGL 1, OpenAL, the page's local storage), built by
# the web preset (tools/build-web.sh). Everything a server needs lands in build/web/site/: our page
# and manifest from web/, arrowstand.js and arrowstand.wasm, the packed assets (arrowstand.data
# and its loader arrowstand-data.js), the offline worker and the home-screen icons.
set(SITE ${CMAKE_BINARY_DIR}/site)

arrowstand_module(platform_gl DIRS engine/platform/gl LINKS engine_render)
arrowstand_module(platform_openal DIRS engine/platform/openal LINKS engine_audio openal)
target_compile_definitions(platform_openal PRIVATE ARROWSTAND_HAS_OPENAL=1)
arrowstand_module(platform_web DIRS engine/platform/web
  LINKS platform_headless platform_gl platform_openal engine_input engine_render engine_store)

add_executable(arrowstand-web app/web/main.cpp)
arrowstand_link_modules(arrowstand-web game app_version platform_web)
# Linked to .js (Emscripten's own page is not used): the page loads arrowstand.js, which fetches
# arrowstand.wasm beside it.
set_target_properties(arrowstand-web PROPERTIES OUTPUT_NAME arrowstand RUNTIME_OUTPUT_DIRECTORY ${SITE})
target_link_options(arrowstand-web PRIVATE
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall,FS)

# The packed assets: what the game reads at run time (no SVG art and no font file, only the
# indexes of the atlas and the baked font), under /assets and /generated in the page's files, in
# two packages: the sounds, which the game wants only once the player touches it, come in
# arrowstand-sounds.data, which the page loads after the first frame; the rest comes before the
# game starts. The atlas's and the font's images are fetched by the page itself (below).
set(packed_files)
set(preload)
set(sound_preload ${ASSETS_GENERATED}/sounds@/generated/sounds)
foreach(dir scenes prefabs anim settings sounds text)
  if(EXISTS ${CMAKE_SOURCE_DIR}/assets/${dir})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/${dir}/*)
    list(APPEND packed_files ${files})
    if(dir STREQUAL "sounds")
      list(APPEND sound_preload ${CMAKE_SOURCE_DIR}/assets/${dir}@/assets/${dir})
    else()
      list(APPEND preload ${CMAKE_SOURCE_DIR}/assets/${dir}@/assets/${dir})
    endif()
  endif()
endforeach()
list(APPEND preload ${ASSETS_GENERATED}@/generated)
set(not_packed */assets-generated/atlas.png */assets-generated/font.png */assets-generated/sounds)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${SITE}/arrowstand.data ${SITE}/arrowstand-data.js
  COMMAND ${CMAKE_COMMAND} -D PYTHON=${Python3_EXECUTABLE} -D PACKAGER=${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py
          -D SITE=${SITE} -D DATA=arrowstand.data -D LOADER=arrowstand-data.js "-D PRELOAD=${preload}"
          "-D EXCLUDE=${not_packed}" -P ${CMAKE_SOURCE_DIR}/cmake/web-pack.cmake
  DEPENDS ${packed_files} ${GENERATED_ASSET_FILES} ${CMAKE_SOURCE_DIR}/cmake/web-pack.cmake
  COMMENT "Packing the page's assets" VERBATIM)
add_custom_command(OUTPUT ${SITE}/arrowstand-sounds.data ${SITE}/arrowstand-sounds.js
  COMMAND ${CMAKE_COMMAND} -D PYTHON=${Python3_EXECUTABLE} -D PACKAGER=${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py
          -D SITE=${SITE} -D DATA=arrowstand-sounds.data -D LOADER=arrowstand-sounds.js "-D PRELOAD=${sound_preload}"
          -P ${CMAKE_SOURCE_DIR}/cmake/web-pack.cmake
  DEPENDS ${packed_files} ${GENERATED_ASSET_FILES} ${CMAKE_SOURCE_DIR}/cmake/web-pack.cmake
  COMMENT "Packing the page's sounds" VERBATIM)

# The page, its manifest, the atlas's and the font's images (which the page fetches and the
# browser decodes while the game's code loads) and the home-screen icons.
set(site_files ${SITE}/arrowstand.data ${SITE}/arrowstand-data.js ${SITE}/arrowstand-sounds.data
  ${SITE}/arrowstand-sounds.js)
foreach(picture atlas.png font.png)
  add_custom_command(OUTPUT ${SITE}/${picture}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ASSETS_GENERATED}/${picture} ${SITE}/${picture}
    DEPENDS ${ASSETS_GENERATED}/${picture} VERBATIM)
  list(APPEND site_files ${SITE}/${picture})
endforeach()
foreach(file index.html manifest.webmanifest)
  add_custom_command(OUTPUT ${SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${file} ${SITE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} VERBATIM)
  list(APPEND site_files ${SITE}/${file})
endforeach()
foreach(size 192 512)
  set(icon ${SITE}/icons/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE}/icons
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${CMAKE_SOURCE_DIR}/web/icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/web/icon.svg VERBATIM)
  list(APPEND site_files ${icon})
endforeach()

# The offline worker: its cache name carries a version made from the page's files, so an update
# replaces the old copy (and only then: the packer's fresh package id does not count).
add_custom_command(OUTPUT ${SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -D SITE=${SITE} -D WORKER=${CMAKE_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/cmake/web-worker.cmake
  DEPENDS arrowstand-web $<TARGET_FILE:arrowstand-web> ${site_files} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/web-worker.cmake
  COMMENT "Versioning the offline worker" VERBATIM)
add_custom_target(web_site ALL DEPENDS ${site_files} ${SITE}/sw.js)
