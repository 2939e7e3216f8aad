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
