# Tests of the analysis library (Pindaroske), included from the NMR tests'
# CMakeLists.txt: the spectrum reader with its fuzz test, the analyses on
# synthetic spectra, the driver against the engine's analysis build, the
# exported symbols and the JNI entry in a JVM.
set(NMR_ANALYSIS_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/analysis)

file(GLOB analysis_tests CONFIGURE_DEPENDS ${NMR_ANALYSIS_TEST_DIR}/*_test.cpp
                                          ${NMR_ANALYSIS_TEST_DIR}/support/*.cpp)
nmr_test_program(nmr_analysis_tests nmr_analysis_core ${analysis_tests})
target_include_directories(nmr_analysis_tests PRIVATE ${NMR_ANALYSIS_TEST_DIR}/support
                                                      ${PROJECT_SOURCE_DIR}/nmr/analysis/src)

# Only the JNI entry may be visible in libPindaroske.so.
add_test(NAME pindaroske_exports
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Pindaroske>
          -DEXPECTED=Java_Veltrane_Ranking_RankingInput_JNIPindaroske
          -P ${PROJECT_SOURCE_DIR}/tests/coord2d/CheckExports.cmake)

# The JVM test runs in the folder of the engine's shipped tables (a 13C
# analysis predicts the structure); it loads libLothmarine as well, to hand
# the table on, and runs quorvane4 for the candidates the table ranks.
qv_add_jni_test(NAME pindaroske_jni
  LIBRARY Pindaroske
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ranking/java/Veltrane/Ranking/RankingInput.java
          ${CMAKE_CURRENT_SOURCE_DIR}/ranking/java/Veltrane/Ranking/RankingThread.java
          ${NMR_ANALYSIS_TEST_DIR}/java/PindaroskeJniTest.java
  MAIN_CLASS PindaroskeJniTest
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/nmr/tables
  ARGS $<TARGET_FILE:Lothmarine> $<TARGET_FILE:quorvane4>)
if(TARGET pindaroske_jni_classes)
  add_dependencies(pindaroske_jni_classes Lothmarine quorvane4)
endif()
