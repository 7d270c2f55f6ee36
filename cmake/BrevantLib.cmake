# brevant_library(NAME DIR LIBS...): a static library of every .cpp in DIR (not below),
# with the repository root as include root. Widgets code lives in DIR/widgets and is
# built as NAME_widgets, so logic libraries never pull in a widget header.
function(brevant_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARGN})
  if(EXISTS ${dir}/widgets)
    file(GLOB wsrcs CONFIGURE_DEPENDS ${dir}/widgets/*.cpp ${dir}/widgets/*.h)
    if(wsrcs)
      add_library(${name}_widgets STATIC ${wsrcs})
      target_link_libraries(${name}_widgets PUBLIC ${name} Qt6::Widgets)
    endif()
  endif()
endfunction()
