# kerv_layer(NAME <target> [DEPS <targets>...])
# Builds every .cpp file of the calling folder (not its subfolders) into one
# static library; the repository root is the include root, so headers are
# included as "platform/profile.h".
function(kerv_layer)
  cmake_parse_arguments(L "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS})
  endif()
endfunction()

# kerv_tests(<folder> LIBS <targets>... [TIMEOUT <seconds>])
# Turns every tests/<folder>/*_test.cpp into one test executable and
# registers its cases with CTest. Each case is stopped after TIMEOUT
# seconds (60 unless given), so a window that never comes cannot hang a run.
function(kerv_tests folder)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(target ${folder}_${name})
    add_executable(${target} ${test_source})
    target_link_libraries(${target} PRIVATE ${T_LIBS} kerv_test_support GTest::gtest GTest::gtest_main Threads::Threads)
    # Where the tests find the sources (documents they check against).
    target_compile_definitions(${target} PRIVATE KERV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES TIMEOUT ${T_TIMEOUT}
                 ENVIRONMENT "KERV_BUILD_DIR=${PROJECT_BINARY_DIR}")
  endforeach()
endfunction()
