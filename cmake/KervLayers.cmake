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

# kerv_tests(<folder> LIBS <targets>...)
# Turns every tests/<folder>/*_test.cpp into one test executable and
# registers its cases with CTest.
function(kerv_tests folder)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(target ${folder}_${name})
    add_executable(${target} ${test_source})
    target_link_libraries(${target} PRIVATE ${T_LIBS} kerv_test_support GTest::gtest GTest::gtest_main Threads::Threads)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "KERV_BUILD_DIR=${PROJECT_BINARY_DIR};KERV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
