# A library made of every source file of its folder.
function(partshop_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/mkdata\\.cpp$|/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

include(GoogleTest)

# A test program made of every source file of tests/<folder>/.
function(partshop_test name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE partshop_testsupport GTest::gtest ${ARGN})
  # GoogleTest's EXPECT macros expand to an if/else of their own.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Each test is a ctest test of its own, so that `ctest -j` spreads them and
  # a failure names its test. A modal window left open fails its test within
  # seconds (the test support's watchdog); the timeout is for anything else.
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120
    DISCOVERY_TIMEOUT 120)
endfunction()
