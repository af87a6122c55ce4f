# cmake -D PYTHON=... -D PACKAGER=file_packager.py -D SITE=dir -D DATA=name.data -D LOADER=name.js
#       -D PRELOAD="dir@/mount;..." -P web-pack.cmake
# Packs the folders into the page's data file and its loader in SITE; quiet unless the packer
# fails. It runs in SITE, so that the loader names its package by the file's name alone. The
# atlas's and the font's images stay out: the page fetches them by themselves (web/index.html).
execute_process(
  COMMAND ${PYTHON} ${PACKAGER} ${DATA} --preload ${PRELOAD} --exclude *.LICENSE */assets-generated/atlas.png */assets-generated/font.png --js-output=${LOADER}
  WORKING_DIRECTORY ${SITE} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing the page's assets failed:\n${output}")
endif()
