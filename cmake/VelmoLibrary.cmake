# velmo_library(NAME DEPS...): a static library from every .cpp of the
# current folder (not its subfolders), with the repository's src/ on the
# include path so that headers are included as "store/calendar.h".
function(velmo_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  endif()
endfunction()

# velmo_link_all(TARGET): links every library of the program that exists and
# the test-support library, for the test binary, the benchmarks, the fuzz
# targets and the programs the scenarios drive (never for velmo itself).
function(velmo_link_all target)
  foreach(lib velmo_test_support velmo_app velmo_cli velmo_windows velmo_lists velmo_tools
              velmo_shared velmo_toolkit velmo_terminal velmo_posix velmo_store velmo_codepage)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
