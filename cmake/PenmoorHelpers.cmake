# penmoor_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable, registered with CTest. Tests run headless and in
# their own temporary folder, so none of them writes into the source tree.
function(penmoor_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test penmoor_testsupport ${arg_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PENMOOR_MOTION_SCALE=0;PENMOOR_DELAY_SCALE=0;TZ=America/New_York;PENMOOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 300)
  if(PENMOOR_SANITIZE)
    # A report of undefined behaviour fails the test, as an ASan report does.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endfunction()

# penmoor_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(penmoor_add_bench name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${arg_LIBS})
endfunction()
