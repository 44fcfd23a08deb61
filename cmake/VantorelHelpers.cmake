# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order, except the
# folder names given after DIR.
function(vantorel_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child ${children})
        get_filename_component(name ${child} NAME)
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT name IN_LIST ARGN)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# vantorel_add_test(NAME name SOURCES ... [LIBS ...] [GL | GUI])
# GL tests get a QApplication from our main and run with LeakSanitizer off: Mesa's driver
# leaks at exit and is unloaded before LSan reports, so its frames can't be suppressed.
# GUI tests need the toolkit's GUI state (the cursor, events) but no display or OpenGL: their
# main makes a QGuiApplication on the offscreen platform, whose own allocations are suppressed
# for LeakSanitizer (tests/support/lsan_offscreen.supp).
function(vantorel_add_test)
    cmake_parse_arguments(T "GL;GUI" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vantorel_testsupport GTest::gtest)
    if(T_GL)
        target_link_libraries(${T_NAME} PRIVATE vantorel_testmain_gl)
    elseif(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE vantorel_testmain_gui)
    else()
        target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    endif()
    add_dependencies(${T_NAME} vantorel_data)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${VANTOREL_BIN_DIR})
    if(T_GL)
        set_tests_properties(${T_NAME} PROPERTIES LABELS gl
            ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    elseif(T_GUI)
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
            "ASAN_OPTIONS=fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan_offscreen.supp")
    endif()
endfunction()

# find_package(OpenEXR REQUIRED) without Debian 12's nine-line status message: Imath's package
# configuration lists its Python module, which is in python3-imath, not in libimath-dev, and says
# so on every find. We use the C++ libraries alone. A failure to find them still stops the
# configuration with its error.
function(vantorel_find_openexr)
    set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
    find_package(OpenEXR REQUIRED)
endfunction()
