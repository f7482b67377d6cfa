# Two libraries made of the source files of a folder:
#   <name>_core  the logic: Qt Core and Sql only, so a widget include in it
#                fails to build;
#   <name>       the screens on top of it: the files named TF_* (one per
#                form), the command openers (*openers.cpp/.h) and the other
#                widget files listed after SCREENS, or every file with
#                SCREENS_ALL.
# DEPENDS names the libraries of the folders this one includes from (their own
# dependencies come with them); the core links their cores, the screens their
# screens.
function(partshop_library name)
  cmake_parse_arguments(ARG "SCREENS_ALL" "" "DEPENDS;SCREENS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/mkdata\\.cpp$|/main\\.cpp$")
  set(core_sources)
  set(screen_sources)
  foreach(file ${sources})
    get_filename_component(file_name ${file} NAME)
    if(ARG_SCREENS_ALL OR file_name MATCHES "^TF_|openers\\.(cpp|h)$" OR file_name IN_LIST ARG_SCREENS)
      list(APPEND screen_sources ${file})
    else()
      list(APPEND core_sources ${file})
    endif()
  endforeach()

  add_library(${name}_core STATIC ${core_sources})
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC Qt6::Core Qt6::Sql)
  foreach(dependency ${ARG_DEPENDS})
    target_link_libraries(${name}_core PUBLIC ${dependency}_core)
  endforeach()

  if(screen_sources)
    add_library(${name} STATIC ${screen_sources})
  else()
    # No screens yet: the screens library is the core.
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${name}_core Qt6::Widgets Qt6::PrintSupport)
    if(ARG_DEPENDS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
  else()
    target_link_libraries(${name} PUBLIC ${name}_core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
    if(ARG_DEPENDS)
      target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    endif()
  endif()
endfunction()

# The test programs of tests/<folder>/, for the library of that folder:
#   <folder>_core_tests  the files of tests/<folder>/: tests of the logic,
#                        linking the core libraries and the core test support
#                        only, so that a widget include in them fails to build;
#   <folder>_tests       the files of tests/<folder>/screens/ (every file of
#                        tests/<folder>/ with SCREENS_ALL): tests of the
#                        screens, driven offscreen, with the folder's fixtures
#                        on their include path.
# A program is made only where it has files. LIBRARY names the library when it
# is not partshop_<folder>; its core is <LIBRARY>_core.
function(partshop_tests folder)
  cmake_parse_arguments(ARG "SCREENS_ALL" "LIBRARY;COST" "" ${ARGN})
  set(library partshop_${folder})
  if(ARG_LIBRARY)
    set(library ${ARG_LIBRARY})
  endif()
  set(cost 0)
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  if(ARG_SCREENS_ALL)
    partshop_test_program(${folder}_tests ${dir} partshop_testsupport ${library} ${cost})
  else()
    partshop_test_program(${folder}_core_tests ${dir} partshop_testsupport_core ${library}_core ${cost})
    partshop_test_program(${folder}_tests ${dir}/screens partshop_testsupport ${library} ${cost})
    if(TARGET ${folder}_tests)
      target_include_directories(${folder}_tests PRIVATE ${dir})
    endif()
  endif()
endfunction()

# A test program made of every source file of `dir`, linking `support` and
# `library`; none when `dir` holds no test. `cost`: how long its tests take
# against the others', for `ctest -j` to start the long ones first before it
# has timed them (0: as registered).
function(partshop_test_program name dir support library cost)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${support} ${library} GTest::gtest)
  # GoogleTest's EXPECT macros expand to an if/else of their own.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Each test is a ctest test of its own, so that `ctest -j` spreads them and
  # a failure names its test. A modal window left open fails its test within
  # seconds (the test support's watchdog); the timeout is for anything else.
  # Each test's program folder is a temporary one (TMPDIR); where the machine
  # has a folder in memory it is made there, since the tests save and sync
  # their account sets thousands of times and a disk's sync is slow.
  set(folders)
  if(PARTSHOP_TEST_TMPDIR)
    set(folders ENVIRONMENT_MODIFICATION "TMPDIR=set:${PARTSHOP_TEST_TMPDIR}")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 COST ${cost} ${folders}
    DISCOVERY_TIMEOUT 120)
endfunction()
