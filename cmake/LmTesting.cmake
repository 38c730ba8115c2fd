# Every test executable reuses one precompiled header of the Qt modules tests use, so a clean
# build on two cores does not parse QtTest and QtWidgets once per test.
add_library(lm_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
target_link_libraries(lm_test_pch PUBLIC Qt6::Test Qt6::Widgets Qt6::Network)
target_precompile_headers(lm_test_pch PRIVATE <QtTest> <QtWidgets> <QtNetwork>)
# QtTest defines each test's own build and source folders for QFINDTESTDATA; they differ per
# test and would make the shared header unusable, and no test looks files up that way.
set(LM_TEST_UNDEFINES -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
target_compile_options(lm_test_pch PRIVATE ${LM_TEST_UNDEFINES})

# lm_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [BOTH_ENGINES] [TIMEOUT <s>])
# One QTest executable registered with CTest. Window tests run offscreen with a fixed
# time zone and locale so that dates and texts are the same on every machine.
# BOTH_ENGINES registers it a second time as <name>_pg with LM_TEST_ENGINE=postgresql: its
# servers then keep their books on the cluster LM_TEST_PG names (the test skips without one).
function(lm_add_test)
  cmake_parse_arguments(T "GUI;BOTH_ENGINES" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test Qt6::Widgets Qt6::Network ${T_LIBS})
  target_precompile_headers(${T_NAME} REUSE_FROM lm_test_pch)
  target_compile_options(${T_NAME} PRIVATE ${LM_TEST_UNDEFINES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "TZ=Asia/Shanghai" "LANG=C.UTF-8" "LM_BUILD_DIR=${CMAKE_BINARY_DIR}" "LM_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_BOTH_ENGINES)
    add_test(NAME ${T_NAME}_pg COMMAND ${T_NAME})
    set_tests_properties(${T_NAME}_pg PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${env};LM_TEST_ENGINE=postgresql" SKIP_RETURN_CODE 77)
  endif()
endfunction()
