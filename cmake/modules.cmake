# The code's layers as targets. Each folder of the engine and of the game is one module, an
# object library (so every component's ENGINE_COMPONENT registration is linked into each program
# that has the module). A module reaches the headers of the modules it links and no others: its
# own folder is seen through a link of its own under build/include/<module>/ (for example
# build/include/engine_core/engine/core -> engine/core), and that include directory goes to
# the targets that link the module. A file that includes a header of a module its target does
# not link fails to compile ("engine/input/input.h: No such file or directory").

set(ARROWSTAND_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set_property(GLOBAL PROPERTY ARROWSTAND_COMPONENT_NAMES "")

# arrowstand_module(NAME DIRS folder... [LINKS module-or-library...]): the .cpp files of the
# folders, seeing the headers of the folders and of what it links.
function(arrowstand_module name)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "" "DIRS;LINKS")
  set(sources)
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(SORT sources)
  add_library(${name} OBJECT ${sources})
  arrowstand_include_folders(${name} PUBLIC ${M_DIRS})
  target_link_libraries(${name} PUBLIC arrowstand_options ${M_LINKS})
  set_property(TARGET ${name} PROPERTY ARROWSTAND_MODULE_LINKS ${M_LINKS})
  # The component classes the module registers, for the check that every program has them all.
  foreach(src ${sources})
    file(STRINGS ${src} lines REGEX "^ENGINE_COMPONENT\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^ENGINE_COMPONENT\\(([A-Za-z0-9_]+)\\).*" "\\1" component "${line}")
      set_property(GLOBAL APPEND PROPERTY ARROWSTAND_COMPONENT_NAMES ${component})
    endforeach()
  endforeach()
endfunction()

# arrowstand_include_folders(TARGET PUBLIC|PRIVATE folder...): the target (and with PUBLIC
# those that link it) includes the folders' headers by their paths from the source root.
function(arrowstand_include_folders target scope)
  set(include ${ARROWSTAND_INCLUDE_ROOT}/${target})
  foreach(dir ${ARGN})
    get_filename_component(parent ${include}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${include}/${dir} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${include})
endfunction()

# The modules under the given ones, these included, each once. A group of modules (an interface
# library such as game) stands for its members.
function(arrowstand_module_closure out)
  set(done)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo m)
    if(NOT TARGET ${m} OR m IN_LIST done)
      continue()
    endif()
    get_target_property(type ${m} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND done ${m})
      get_target_property(links ${m} ARROWSTAND_MODULE_LINKS)
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${m} ARROWSTAND_MODULE_GROUP)
    else()
      set(links)
    endif()
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  set(${out} ${done} PARENT_SCOPE)
endfunction()

# arrowstand_module_group(NAME module...): one name for several modules (the game).
function(arrowstand_module_group name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  set_property(TARGET ${name} PROPERTY ARROWSTAND_MODULE_GROUP ${ARGN})
endfunction()

# arrowstand_link_modules(TARGET module...): a program (or a test or benchmark) links the
# modules' objects, and those of every module below them, whole.
function(arrowstand_link_modules target)
  arrowstand_module_closure(modules ${ARGN})
  target_link_libraries(${target} PRIVATE ${modules})
  if(TARGET arrowstand_assets)
    add_dependencies(${target} arrowstand_assets)
  endif()
endfunction()

# A scene with one object for every component class the modules register, each object switched
# off (nothing runs but the creation callbacks): every program loads it to show that no module's
# registrations were left out of its link. Written under build/component-check/scenes/.
function(arrowstand_write_component_scene)
  get_property(names GLOBAL PROPERTY ARROWSTAND_COMPONENT_NAMES)
  list(SORT names)
  list(REMOVE_DUPLICATES names)
  set(objects)
  foreach(n ${names})
    list(APPEND objects "    {\"name\": \"${n}\", \"active\": false, \"components\": [{\"type\": \"${n}\"}]}")
  endforeach()
  list(JOIN objects ",\n" body)
  set(dir ${CMAKE_BINARY_DIR}/component-check)
  file(WRITE ${dir}/scenes/EveryComponent.json.new "{\"objects\": [\n${body}\n]}\n")
  file(COPY_FILE ${dir}/scenes/EveryComponent.json.new ${dir}/scenes/EveryComponent.json ONLY_IF_DIFFERENT)
  file(REMOVE ${dir}/scenes/EveryComponent.json.new)
  list(JOIN names "\n" lines)
  file(WRITE ${dir}/components.txt.new "${lines}\n")
  file(COPY_FILE ${dir}/components.txt.new ${dir}/components.txt ONLY_IF_DIFFERENT)
  file(REMOVE ${dir}/components.txt.new)
  set(ARROWSTAND_COMPONENT_CHECK_DIR ${dir} PARENT_SCOPE)
endfunction()
