# JNI libraries and their Java test host.
#
# The shared libraries that the Java host loads are built against the JDK's
# jni.h, and their JNI entries are tested from a real JVM: a test compiles
# small host classes (the package and native method declarations the host
# uses) together with a test main, loads the library and checks the results.
#
# Usage, from a library's CMakeLists.txt:
#
#   include(${PROJECT_SOURCE_DIR}/cmake/JniTestHost.cmake)
#   qv_find_jni_headers()                     # sets QV_JNI_INCLUDE_DIRS
#   target_include_directories(MyLib PRIVATE ${QV_JNI_INCLUDE_DIRS})
#
#   qv_add_jni_test(NAME mylib_jni            # ctest name
#     LIBRARY MyLib                           # shared library target to load
#     SOURCES ${dir}/Veltrane/QIVO/Host.java ${dir}/MyLibJniTest.java
#     MAIN_CLASS MyLibJniTest                 # class whose main runs the checks
#     WORKING_DIRECTORY <folder>              # optional, default <binary dir>
#     ARGS <arguments of main>...)            # optional
#
# The test main loads the library with System.loadLibrary("MyLib") and ends
# with a non-zero exit status on any failed check. The shared checks of
# tests/java/jnitest/Checks.java (check, checkEquals, read, write,
# runInTempFolder) are compiled into every test: `import static
# jnitest.Checks.*;`. The sources are compiled
# with javac into <binary dir>/<NAME>_classes; the test runs
#   java -Xcheck:jni -Djava.library.path=<library dir> -cp <classes> MAIN_CLASS ARGS
# from <binary dir> (or WORKING_DIRECTORY); the test main keeps its files in a temporary folder of
# its own, so tests can run in parallel.
#
# With QV_SANITIZE ON the JVM test is not registered: a library built with
# AddressSanitizer cannot be loaded into the uninstrumented JVM without
# preloading the sanitizer runtime. Test the JNI glue of such builds in C++
# with a stand-in JNIEnv instead.

include_guard(GLOBAL)

function(qv_find_jni_tools)
  if(QV_JAVAC AND QV_JAVA)
    return()
  endif()
  find_program(QV_JAVAC javac)
  if(QV_JAVAC)
    # Take java and jni.h from the JDK that javac belongs to, so class files,
    # runtime and headers match.
    get_filename_component(javac_real ${QV_JAVAC} REALPATH)
    get_filename_component(jdk_bin ${javac_real} DIRECTORY)
    get_filename_component(jdk_home ${jdk_bin} DIRECTORY)
    set(QV_JDK_HOME ${jdk_home} CACHE INTERNAL "JDK of the JNI test host")
    find_program(QV_JAVA java HINTS ${jdk_bin} NO_DEFAULT_PATH)
  endif()
  find_program(QV_JAVA java)
endfunction()

function(qv_find_jni_headers)
  if(QV_JNI_INCLUDE_DIRS)
    return()
  endif()
  qv_find_jni_tools()
  file(GLOB jvm_includes /usr/lib/jvm/*/include)
  find_path(QV_JNI_H_DIR jni.h
    HINTS ${QV_JDK_HOME}/include $ENV{JAVA_HOME}/include
    PATHS /usr/lib/jvm/default-java/include ${jvm_includes}
    NO_DEFAULT_PATH)
  if(NOT QV_JNI_H_DIR)
    message(FATAL_ERROR "jni.h not found: install a JDK (default-jdk-headless)")
  endif()
  set(dirs ${QV_JNI_H_DIR})
  if(EXISTS ${QV_JNI_H_DIR}/linux/jni_md.h)
    list(APPEND dirs ${QV_JNI_H_DIR}/linux)
  endif()
  set(QV_JNI_INCLUDE_DIRS ${dirs} CACHE INTERNAL "JNI include folders")
endfunction()

function(qv_add_jni_test)
  cmake_parse_arguments(J "" "NAME;LIBRARY;MAIN_CLASS;WORKING_DIRECTORY" "SOURCES;ARGS" ${ARGN})
  if(NOT J_WORKING_DIRECTORY)
    set(J_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(QV_SANITIZE)
    message(STATUS "${J_NAME}: JVM test skipped in the sanitizer build")
    return()
  endif()
  qv_find_jni_tools()
  if(NOT QV_JAVAC OR NOT QV_JAVA)
    message(WARNING "${J_NAME}: javac or java not found, JVM test not registered")
    return()
  endif()

  list(APPEND J_SOURCES ${PROJECT_SOURCE_DIR}/tests/java/jnitest/Checks.java)
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${J_NAME}_classes)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${J_NAME}_classes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${classes}
    COMMAND ${QV_JAVAC} -Xlint:all -d ${classes} ${J_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${J_SOURCES}
    COMMENT "Compiling the Java test host ${J_NAME}"
    VERBATIM)
  add_custom_target(${J_NAME}_classes ALL DEPENDS ${stamp})
  add_dependencies(${J_NAME}_classes ${J_LIBRARY})

  add_test(NAME ${J_NAME}
    COMMAND ${QV_JAVA} -Xcheck:jni -Djava.library.path=$<TARGET_FILE_DIR:${J_LIBRARY}>
            -cp ${classes} ${J_MAIN_CLASS} ${J_ARGS}
    WORKING_DIRECTORY ${J_WORKING_DIRECTORY})
endfunction()
