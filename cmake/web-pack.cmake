# cmake -D PYTHON=... -D PACKAGER=file_packager.py -D SITE=dir -D DATA=name.data -D LOADER=name.js
#       -D PRELOAD="dir@/mount;..." [-D EXCLUDE="pattern;..."] -P web-pack.cmake
# Packs the folders, less the files and folders that match EXCLUDE (and licences), into a data
# file of the page and its loader in SITE; quiet unless the packer fails. It runs in SITE, so
# that the loader names its package by the file's name alone.
execute_process(
  COMMAND ${PYTHON} ${PACKAGER} ${DATA} --preload ${PRELOAD} --exclude *.LICENSE ${EXCLUDE} --js-output=${LOADER}
  WORKING_DIRECTORY ${SITE} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing the page's assets failed:\n${output}")
endif()
