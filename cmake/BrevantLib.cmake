# The layer table: BREVANT_MODULES in their order, BREVANT_LINKS_<module> the modules
# each one links (cmake/Layers.txt, which scripts/check-layers.sh reads too).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/Layers.txt layer_rows REGEX "^[a-z]")
set(BREVANT_MODULES)
foreach(row ${layer_rows})
  string(STRIP "${row}" row)
  string(REGEX REPLACE "[ \t]+" ";" row "${row}")
  list(POP_FRONT row module)
  list(APPEND BREVANT_MODULES ${module})
  set(BREVANT_LINKS_${module} ${row})
endforeach()

# brevant_layer_libraries(OUT MODULE): the libraries of the modules MODULE links, and
# the widgets libraries among them into OUT_widgets.
function(brevant_layer_libraries out module)
  if(NOT module IN_LIST BREVANT_MODULES)
    message(FATAL_ERROR "${module} is not in cmake/Layers.txt")
  endif()
  set(libs)
  set(wlibs)
  foreach(m ${BREVANT_LINKS_${module}})
    list(APPEND libs brevant_${m})
    if(TARGET brevant_${m}_widgets)
      list(APPEND wlibs brevant_${m}_widgets)
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
  set(${out}_widgets ${wlibs} PARENT_SCOPE)
endfunction()

# brevant_library(NAME DIR LIBS...): a static library of every .cpp in DIR (not below),
# with the repository root as include root, linking the modules the layer table names
# for DIR's folder and LIBS (outside libraries). Widgets code lives in DIR/widgets and is
# built as NAME_widgets, so logic libraries never pull in a widget header.
function(brevant_library name dir)
  get_filename_component(module ${dir} NAME)
  brevant_layer_libraries(layer ${module})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${layer} ${ARGN})
  if(EXISTS ${dir}/widgets)
    file(GLOB wsrcs CONFIGURE_DEPENDS ${dir}/widgets/*.cpp ${dir}/widgets/*.h)
    if(wsrcs)
      add_library(${name}_widgets STATIC ${wsrcs})
      target_link_libraries(${name}_widgets PUBLIC ${name} ${layer_widgets} Qt6::Widgets)
    endif()
  endif()
endfunction()
